#!/usr/bin/env bash
# Builds the browser version and runs its tests in Debian's headless
# Chromium (driven by playwright-core from the committed lock file; no
# browser is ever downloaded), and one suite in Chromium's window beside
# Debian's Orca.
#   scripts/test-web.sh                          the tests
#   scripts/test-web.sh bench [busy ms] [every ms]   the timing benchmark
#   scripts/test-web.sh load-bench [--no-store] [--latency ms]   the loading's figures
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$("$root/scripts/build-web.sh" | tail -n 1)
cd "$root/web/tests"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null
if [ "${1:-}" = bench ]; then
  shift
  node bench.mjs "$site" "$@"
elif [ "${1:-}" = load-bench ]; then
  shift
  node load-bench.mjs "$site" "$@"
else
  node browser.test.mjs "$site"
  node phone.test.mjs "$site"
  node page.test.mjs "$site"
  node site.test.mjs "$site"
  node idle.test.mjs "$site"
  node controls.test.mjs "$site"
  node storage.test.mjs "$site"
  node loading.test.mjs "$site"
  node samples.test.mjs "$site"
  # The page with a real screen reader (Orca, in a desktop of its own);
  # stopped after three minutes, and everything it started with it.
  timeout --kill-after=30 180 ./with-screen-reader.sh node reader.test.mjs "$site"
fi
