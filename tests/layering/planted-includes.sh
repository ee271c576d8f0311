#!/usr/bin/env bash
# The layering check fails where it should: the copy of the tree as it is
# must pass; with each include below planted (at the end of its file, after
# the real ones, one with a comment after it), the check must fail and name
# exactly the files and lines planted.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
copy=$(mktemp -d "${TMPDIR:-/tmp}/layering.XXXXXX")
trap 'rm -rf "$copy"' EXIT
(cd "$root" && cp -r --parents core game practice range platform "$copy/")

if ! out=$("$here/check-layers.sh" "$copy"); then
  echo "the unchanged tree fails the check:"
  echo "$out"
  exit 1
fi

# file in which to plant | the include planted
plants=(
  'core/Core.h|#include <unistd.h>'
  'core/KeyWait.cpp|#include <stdio.h>'
  'game/Kavrin.cpp|#include <curses.h>'
  'practice/Tolvek.cpp|#include <alsa/asoundlib.h>'
  'range/Murzel.cpp|#include <emscripten.h>'
  'game/Shot.cpp|#include "platform/linux/terminal/Terminal.h"  // a comment after it'
  'range/main.cpp|#include "platform/linux/audio/Speaker.h"'
  'practice/Tolvek.cpp|  #  include "platform/web/WebPlatform.h"'
  'core/Core.cpp|#include "platform/fake/FakePlatform.h"'
  'core/SwingMeter.cpp|#include "game/Kavrin.h"'
  'game/Kavrin.cpp|#include "range/Murzel.h"'
  'platform/Platform.h|#include <sys/types.h>'
  'platform/CellGrid.h|#include "platform/linux/terminal/Terminal.h"'
  'platform/linux/terminal/Terminal.cpp|#include "core/Core.h"'
  'platform/fake/FakePlatform.cpp|#include "game/Kavrin.h"'
  'platform/web/WebPlatform.cpp|#include "platform/linux/files/Files.h"'
  'platform/linux/files/Files.cpp|#include "platform/web/WebPlatform.h"'
  'platform/linux/audio/Speaker.cpp|#include "platform/linux/terminal/Terminal.h"'
  'platform/linux/audio/PcmOutputWriter.h|#include "platform/linux/processes/ChildProcess.h"'
  'platform/linux/files/FileLock.cpp|#include "platform/linux/processes/ProcessTree.h"'
  'platform/linux/terminal/KeyMap.cpp|#include "platform/linux/processes/ChildProcess.h"'
  'platform/linux/processes/ProcessTree.cpp|#include "platform/linux/LinuxPlatform.h"'
  'platform/linux/clock/MonotonicClock.cpp|#include "platform/linux/audio/Speaker.h"'
  'platform/linux/audio/SquareWave.cpp|#include <curses.h>'
  'platform/linux/files/Files.cpp|#include <alsa/asoundlib.h>'
  'platform/linux/terminal/Terminal.cpp|#include <vterm.h>'
  'platform/linux/LinuxPlatform.cpp|#include <linux/joystick.h>'
  'platform/linux/speech/SpeechOutput.cpp|#include "platform/linux/terminal/Terminal.h"'
  'platform/linux/audio/Speaker.cpp|#include <libspeechd.h>'
  'platform/linux/LinuxMain.cpp|#include <speech-dispatcher/libspeechd.h>'
)
expected=()
for plant in "${plants[@]}"; do
  file=${plant%%|*}
  # At the end, after every real include, where a quick look would miss it.
  printf '%s\n' "${plant#*|}" >>"$copy/$file"
  expected+=("$file:$(wc -l <"$copy/$file")")
done
# A new room of the Linux backend needs its rule before it can hold code.
mkdir "$copy/platform/linux/misc"
printf '#include <string>\n' >"$copy/platform/linux/misc/Stray.cpp"
expected+=("platform/linux/misc/Stray.cpp:1")
status=0
out=$("$here/check-layers.sh" "$copy") || status=$?
failures=0
for place in "${expected[@]}"; do
  if ! grep -q "^$place: " <<<"$out"; then
    echo "the include planted at $place was not reported"
    failures=$((failures + 1))
  fi
done
reported=$(grep -c '^[^ ]*:[0-9]*: ' <<<"$out" || true)
if [ $status -ne 1 ] || [ $failures -gt 0 ] || [ "$reported" -ne ${#expected[@]} ]; then
  echo "status $status, $reported reported for ${#expected[@]} planted:"
  echo "$out"
  exit 1
fi
echo "every planted include was reported (${#plants[@]})"
