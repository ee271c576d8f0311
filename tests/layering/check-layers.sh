#!/usr/bin/env bash
# Checks the layers by their #include lines, both ways:
# - core, game, practice and range (and the platform interface itself)
#   include only the C++ standard library, the platform interface
#   (platform/Platform.h, MeterLadder.h, KeyCodes.h, Cp437.h, CellGrid.h)
#   and the layers below them: no system, terminal, audio or browser
#   header, no backend;
# - core includes no program, no program another, and each backend
#   (platform/linux, web, fake) only itself and the interface: nothing from
#   above the platform layer.
# The one exception is a program's main.cpp, where it is joined to the
# Linux backend (platform/linux/LinuxMain.h).
# Inside the Linux backend each folder is a room with one concern, and uses
# only the rooms below it (see linux_room_allows); the joining files at its
# top (LinuxPlatform, LinuxMain) may use every room. A library's headers
# stay in the room that owns the library: ALSA in audio, curses in the
# terminal and the shell's screen, libvterm in the shell, the joystick's
# kernel interface in joystick, libspeechd in speech.
#
#   check-layers.sh [ROOT]      (the repository by default)
# Prints every include that breaks a rule, as file:line, and fails if any.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

interface='platform/(Platform|MeterLadder|KeyCodes|Cp437|CellGrid)\.h'
# The C++20 standard library, the C library's headers in their C++ names
# (<cstdio>, not <stdio.h>) included.
standard='algorithm|any|array|atomic|barrier|bit|bitset|cassert|cctype|cerrno|cfenv|cfloat|charconv|chrono|cinttypes|climits|clocale|cmath|codecvt|compare|complex|concepts|condition_variable|coroutine|csetjmp|csignal|cstdarg|cstddef|cstdint|cstdio|cstdlib|cstring|ctime|cuchar|cwchar|cwctype|deque|exception|execution|filesystem|format|forward_list|fstream|functional|future|initializer_list|iomanip|ios|iosfwd|iostream|istream|iterator|latch|limits|list|locale|map|memory|memory_resource|mutex|new|numbers|numeric|optional|ostream|queue|random|ranges|ratio|regex|scoped_allocator|semaphore|set|shared_mutex|source_location|span|sstream|stack|stdexcept|stop_token|streambuf|string|string_view|syncstream|system_error|thread|tuple|type_traits|typeindex|typeinfo|unordered_map|unordered_set|utility|valarray|variant|vector|version'

# What a file in each directory may include with quotes, and whether it is
# held to the standard library for the rest.
quoted_for() {
  case "$1" in
    core/*) echo "$interface|core/.*" ;;
    game/* | practice/* | range/*)
      local program=${1%%/*}
      if [ "${1#*/}" = main.cpp ]; then
        echo "$interface|core/.*|$program/.*|platform/linux/LinuxMain\.h"
      else
        echo "$interface|core/.*|$program/.*"
      fi
      ;;
    platform/linux/*/*) echo "$interface|$(linux_room_allows "$1")" ;;
    platform/linux/*) echo "$interface|platform/linux/.*" ;;
    platform/web/* | platform/fake/*)
      local backend=${1#platform/}
      echo "$interface|platform/${backend%%/*}/.*"
      ;;
    platform/*) echo "$interface" ;;
  esac
}
# The rooms of the Linux backend and what each may include besides itself.
# Audio never reaches the terminal or the processes, the files never the
# processes; the terminal takes from the processes only the signal guard,
# which restores the terminal when a signal ends the game.
linux_room_allows() {
  local room=${1#platform/linux/}
  room=${room%%/*}
  local own="platform/linux/$room/.*"
  case "$room" in
    clock | files | joystick | processes) echo "$own" ;;
    audio) echo "$own|platform/linux/clock/.*" ;;
    terminal) echo "$own|platform/linux/clock/.*|platform/linux/processes/SignalGuard\.h" ;;
    shell) echo "$own|platform/linux/terminal/.*|platform/linux/processes/.*" ;;
    speech) echo "$own" ;;
    *) return 1 ;;
  esac
}
# The library headers a room of the Linux backend may include: an angled
# include that matches a library's pattern (before the =) must be in one of
# its rooms (after it).
library_rooms=(
  'alsa/.*=audio'
  '(n?curses|term|ncursesw/.*)\.h=terminal shell'
  'vterm.*\.h=shell'
  'linux/joystick\.h=joystick'
  '(libspeechd.*|speech-dispatcher/.*)\.h=speech'
)
library_allowed() {
  local file=$1 name=$2 room=top entry
  if [[ $file == platform/linux/*/* ]]; then
    room=${file#platform/linux/}
    room=${room%%/*}
  fi
  for entry in "${library_rooms[@]}"; do
    if [[ $name =~ ^(${entry%%=*})$ ]]; then
      [[ " ${entry#*=} " == *" $room "* ]] && return 0
      return 1
    fi
  done
  return 0
}
standard_only() {
  case "$1" in
    platform/linux/* | platform/web/* | platform/fake/*) return 1 ;;
    *) return 0 ;;
  esac
}

faults=0
checked=0
while IFS= read -r file; do
  checked=$((checked + 1))
  if [[ $file == platform/linux/*/* ]] && ! linux_room_allows "$file" >/dev/null; then
    echo "$file:1: is in a folder of the Linux backend that has no rule here"
    faults=$((faults + 1))
    continue
  fi
  allowed=$(quoted_for "$file")
  while IFS=: read -r line text; do
    [ -n "$line" ] || continue
    # The include's target, without the directive and any comment after it.
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([^[:space:]]*) ]]
    target=${BASH_REMATCH[1]}
    case "$target" in
      \"*\")
        name=${target:1:${#target}-2}
        if ! [[ $name =~ ^($allowed)$ ]]; then
          echo "$file:$line: includes \"$name\", which is not below it in the layers"
          faults=$((faults + 1))
        fi
        ;;
      \<*\>)
        name=${target:1:${#target}-2}
        if standard_only "$file" && ! [[ $name =~ ^($standard)$ ]]; then
          echo "$file:$line: includes <$name>, which is not a C++ standard library header"
          faults=$((faults + 1))
        elif [[ $file == platform/linux/* ]] && ! library_allowed "$file" "$name"; then
          echo "$file:$line: includes <$name>, a library that belongs to another room of the Linux backend"
          faults=$((faults + 1))
        fi
        ;;
      *)
        echo "$file:$line: an include this check cannot read: $target"
        faults=$((faults + 1))
        ;;
    esac
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find core game practice range platform -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

if [ "$checked" -eq 0 ]; then
  echo "no source files found under $root" >&2
  exit 2
fi
if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) break the layers ($checked files checked)"
  exit 1
fi
echo "the layers hold ($checked files checked)"
