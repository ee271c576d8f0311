#!/usr/bin/env bash
# Builds the browser version into build-web/site/: a plain directory of
# static files that any web server can serve as it stands.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GOLF_WEB_BUILD:-$root/build-web}
site=$build/site
font_dir=/usr/share/fonts/truetype/dejavu

"$root/scripts/deps.sh" web
# Debian's Emscripten cannot link an optimised module without it.
export NODE_PATH=/usr/share/nodejs

emcmake cmake -S "$root/web" -B "$build" -DGOLF_WERROR=ON >/dev/null \
  2> >(grep -v "^configure: " >&2)
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null

rm -rf "$site"
mkdir -p "$site/fonts" "$site/samples"
cp "$root"/web/site/*.html "$root"/web/site/*.js "$root"/web/site/*.mjs \
  "$root"/web/site/*.css "$site/"
cp "$build"/golf.js "$build"/golf.wasm "$build"/keypolicy.js "$build"/keypolicy.wasm "$site/"
if [ -f "$build/bench.js" ]; then cp "$build"/bench.js "$build"/bench.wasm "$site/"; fi
cp "$font_dir/DejaVuSansMono.ttf" "$site/fonts/"
licence=/usr/share/doc/fonts-dejavu-core/copyright
if [ -f "$licence" ]; then cp "$licence" "$site/fonts/DejaVu-LICENSE.txt"; fi
cp "$root"/assets/samples/*.wav "$site/samples/"
cp "$root/assets/kavrin.txt" "$site/"
# The page decodes every sample once, before the program starts.
(cd "$site/samples" && ls *.wav | sed 's/\.wav$//' |
  awk 'BEGIN { printf "[" } { printf "%s\"%s\"", (NR > 1 ? "," : ""), $0 } END { print "]" }') \
  > "$site/samples/index.json"
echo "$site"
