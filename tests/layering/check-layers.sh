#!/usr/bin/env bash
# Checks the layers by their #include lines, both ways:
# - core, game, practice and range (and the platform interface itself)
#   include only the C++ standard library, the platform interface
#   (platform/Platform.h, KeyCodes.h, Cp437.h, CellGrid.h) and the layers
#   below them: no system, terminal, audio or browser header, no backend;
# - core includes no program, no program another, and each backend
#   (platform/linux, web, fake) only itself and the interface: nothing from
#   above the platform layer.
# The one exception is a program's main.cpp, where it is joined to the
# Linux backend (platform/linux/LinuxMain.h).
#
#   check-layers.sh [ROOT]      (the repository by default)
# Prints every include that breaks a rule, as file:line, and fails if any.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

interface='platform/(Platform|KeyCodes|Cp437|CellGrid)\.h'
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
    platform/linux/* | platform/web/* | platform/fake/*)
      local backend=${1#platform/}
      echo "$interface|platform/${backend%%/*}/.*"
      ;;
    platform/*) echo "$interface" ;;
  esac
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
