#!/usr/bin/env bash
# Builds the tree in each of CMake's build types (or those named) with
# warnings as errors, each in build-types/TYPE, and says which failed; an
# optimiser's false alarm is silenced where it stands, never for the tree.
#   scripts/build-types.sh [Debug|Release|RelWithDebInfo|MinSizeRel]...
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
types=("$@")
[ ${#types[@]} -eq 0 ] && types=(Debug Release RelWithDebInfo MinSizeRel)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
failed=()
for type in "${types[@]}"; do
  build=$root/build-types/$type
  echo "=== $type" >&2
  if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" -DGOLF_WERROR=ON >/dev/null &&
    cmake --build "$build" -j "$jobs" >/dev/null; }; then
    failed+=("$type")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "build types that failed: ${failed[*]}" >&2
  exit 1
fi
echo "built with warnings as errors: ${types[*]}" >&2
