#!/usr/bin/env bash
# Builds the browser version and runs its tests in Debian's headless
# Chromium (driven by playwright-core), one suite in Chromium's window
# beside Debian's Orca, and its smoke path in Debian's Firefox ESR (driven
# by puppeteer-core over WebDriver BiDi, inside a private audio server that
# it reaches through the PulseAudio protocol); the drivers from the
# committed lock file, and no browser is ever downloaded.
#   scripts/test-web.sh [SUITE...]               the tests (all, or those
#                                                named: phone for phone.test.mjs)
#   scripts/test-web.sh bench [busy ms] [every ms]   the timing benchmark
#   scripts/test-web.sh load-bench [--no-store] [--latency ms]   the loading's figures
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$("$root/scripts/build-web.sh" | tail -n 1)
cd "$root/web/tests"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1
npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null
if [ "${1:-}" = bench ]; then
  shift
  node bench.mjs "$site" "$@"
elif [ "${1:-}" = load-bench ]; then
  shift
  node load-bench.mjs "$site" "$@"
else
  # Each suite is run whatever the others gave, within a time limit; what
  # it started (its browser above all) is ended after it, and named if it
  # was still running. The failed ones are listed at the end.
  suites=(browser phone page site idle controls storage loading samples status firefox reader)
  [ $# -gt 0 ] && suites=("$@")
  failed=()
  for suite in "${suites[@]}"; do
    mark="web-$suite-$$-$RANDOM"
    run=(timeout --kill-after=10 "${GOLF_WEB_SUITE_TIMEOUT:-900}" node "$suite.test.mjs" "$site")
    case "$suite" in
      # Firefox reaches its sound through the PulseAudio protocol.
      firefox)
        run=(timeout --kill-after=10 "${GOLF_WEB_SUITE_TIMEOUT:-900}"
          "$root/tests/support/with-pipewire.sh" --pulse node firefox.test.mjs "$site")
        ;;
      # The page with a real screen reader (Orca, in a desktop of its own);
      # stopped after three minutes, and everything it started with it.
      reader)
        run=(timeout --kill-after=30 180 ./with-screen-reader.sh node reader.test.mjs "$site")
        ;;
    esac
    status=0
    GOLF_TEST_PROGRAM=$mark "${run[@]}" || status=$?
    "$root/scripts/leftovers.sh" "GOLF_TEST_PROGRAM=$mark" "$suite.test.mjs" || true
    if [ $status -ne 0 ]; then
      [ $status -eq 124 ] && echo "$suite.test.mjs: timed out" >&2
      failed+=("$suite")
    fi
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "browser suites failed: ${failed[*]}" >&2
    exit 1
  fi
fi
