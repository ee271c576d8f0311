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
# The worker's scripts joined into one file (worker.js takes the place of
# its importScripts line): a worker made for a restart, before the service
# worker keeps the site, asks the host for one file instead of four in a row.
imports='importScripts("protocol.js", "files.js", "sound-schedule.js");'
grep -qxF "$imports" "$root/web/site/worker.js"
{
  for part in protocol files sound-schedule; do cat "$root/web/site/$part.js"; done
  grep -vxF "$imports" "$root/web/site/worker.js"
} > "$site/worker.js"
rm "$site/sound-schedule.js"
cp "$build"/golf.js "$build"/golf.wasm "$build"/keypolicy.js "$build"/keypolicy.wasm "$site/"
# The benchmark's module and the record tests' one: neither a player's page
# loads, nor the offline cache keeps.
for module in bench records; do
  if [ -f "$build/$module.js" ]; then cp "$build/$module.js" "$build/$module.wasm" "$site/"; fi
done
# The meters as the programs play them, for the benchmark's page and the
# browser tests.
cp "$build/bench-meters.js" "$site/"
# The font cut to the PC character set (every glyph the screen can show, a
# typed name's too), named by its content, its licence beside it.
python3 - "$root/platform/Cp437.cpp" > "$build/cp437-unicodes.txt" <<'PY'
import re, sys
source = open(sys.argv[1], encoding="utf-8").read()
table = source[source.index("glyphs ="):source.index("static_assert")]
text = "".join(re.findall(r'U"((?:[^"\\]|\\.)*)"', table))
text = text.replace('\\"', '"').replace("\\\\", "\\")
assert len(text) == 256, len(text)
print(",".join(f"U+{ord(c):04X}" for c in sorted(set(text))))
PY
pyftsubset "$font_dir/DejaVuSansMono.ttf" --unicodes-file="$build/cp437-unicodes.txt" \
  --layout-features='' --no-hinting --desubroutinize --flavor=woff \
  --output-file="$build/golf-mono.woff" 2> >(grep -v "FFTM NOT subset" >&2)
cp "$build/golf-mono.woff" "$site/fonts/golf-mono.woff"
sed -i 's|url("fonts/DejaVuSansMono.ttf") format("truetype")|url("fonts/golf-mono.woff") format("woff")|' \
  "$site/style.css"
grep -q "golf-mono.woff" "$site/style.css"
licence=/usr/share/doc/fonts-dejavu-core/copyright
cp "$licence" "$site/fonts/DejaVu-LICENSE.txt"
# The app's icons, drawn again only when their drawing changed.
if [ ! -f "$build/icon-512.png" ] || [ "$root/scripts/web-icons.py" -nt "$build/icon-512.png" ]; then
  python3 "$root/scripts/web-icons.py" "$build"
fi
cp "$build"/icon-192.png "$build"/icon-512.png "$root/packaging/kavrin.svg" "$site/"
mv "$site/kavrin.svg" "$site/icon.svg"
cp "$root/web/site/manifest.webmanifest" "$site/"
# The page of the browser version: its keys, controls and storage, not the
# terminal's shell, options and game directory.
cp "$root/web/site/kavrin.txt" "$site/"
# The samples, compressed (each WAV beside its Opus file, for a browser that
# cannot decode Opus), in the order the programs first play them: the page
# fetches them in that order, so that the first ones are in first.
python3 "$root/scripts/web-samples.py" "$root/assets/samples" "$site/samples" \
  hit golf aha woods splash glass hitputt sinkputt woohoo fh clap pen swing sand \
  doh nice fun wow ohmygod
# Every file named by its content, so that a page never mixes two builds,
# but the entry points, the pages of the benchmark (bench*, notes.mjs) and
# of the record tests (records*), the tests' recorder (tap.js) and the
# font's licence.
kept=$(cd "$site" && ls index.html play.html sw.js manifest.webmanifest bench* records* notes.mjs \
  tap.js fonts/DejaVu-LICENSE.txt)
python3 "$root/scripts/web-names.py" "$site" $kept >/dev/null
# The offline cache: every file a player's page loads (the font's licence
# is read by people, not pages; the samples' WAVs only by a browser that
# cannot decode their Opus files, which fetches them from the site), under
# a version that is the hash of them all. Not the benchmark's nor the
# tests' files (bench*, notes.mjs, records*, tap.js).
offline=$(cd "$site" && find . -type f ! -name sw.js ! -name 'bench*' ! -name 'records*' \
  ! -name notes.mjs ! -name tap.js ! -name '*.wav' ! -name DejaVu-LICENSE.txt | sed 's|^\./||' |
  LC_ALL=C sort)
version=$(cd "$site" && cat $offline | sha256sum | cut -c1-16)
sed -i -e "s|@VERSION@|$version|" -e "s|@FILES@|$(echo $offline)|" "$site/sw.js"
echo "$site"
