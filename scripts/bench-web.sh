#!/usr/bin/env bash
# Builds the browser version and prints its meter timing benchmark, measured
# in headless Chromium on the audio clock and in the rendered audio.
#   scripts/bench-web.sh [busy ms] [every ms]   (the main-thread load; 8 of 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$("$root/scripts/build-web.sh" | tail -n 1)
cd "$root/web/tests"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null
node bench.mjs "$site" "$@"
