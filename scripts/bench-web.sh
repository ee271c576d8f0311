#!/usr/bin/env bash
# Builds the browser version and prints its meter timing benchmark, measured
# in headless Chromium on the audio clock and in the rendered audio.
#   scripts/bench-web.sh [busy ms] [every ms]   (the main-thread load; 8 of 20)
exec "$(dirname "$0")/test-web.sh" bench "$@"
