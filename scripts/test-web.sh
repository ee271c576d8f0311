#!/usr/bin/env bash
# Builds the browser version and runs its tests in Debian's headless
# Chromium (driven by playwright-core from the committed lock file; no
# browser is ever downloaded).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$("$root/scripts/build-web.sh" | tail -n 1)
cd "$root/web/tests"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null
node browser.test.mjs "$site"
