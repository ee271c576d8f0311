#!/usr/bin/env bash
# Checks that every C++ file in the repository is laid out as .clang-format
# says, by clang-format 14 (Debian 12's clang-format-14): one pinned
# version, since another one lays out some lines differently. Lists the
# files that differ and how to format them; `--fix` formats them.
#
#   scripts/check-format.sh [--fix]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=clang-format-14
if ! command -v "$format" >/dev/null; then
  echo "$format is not installed (scripts/deps.sh test installs it)" >&2
  exit 2
fi

# The tracked files; in a tree that is not a clone, every one outside the
# build directories.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o -path '*/node_modules' -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\n' | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "no C++ files found in $root" >&2
  exit 2
fi

status=0
out=$("$format" --dry-run -Werror --ferror-limit=1 "${files[@]}" 2>&1) || status=$?
mapfile -t differ < <(sed -nE 's/^(.*):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
if [ $status -ne 0 ] && [ ${#differ[@]} -eq 0 ]; then
  # Something else went wrong (an unreadable file, a bad .clang-format).
  echo "$out" >&2
  exit 2
fi
if [ ${#differ[@]} -eq 0 ]; then
  echo "all ${#files[@]} C++ files are formatted ($($format --version))"
  exit 0
fi
if [ "${1:-}" = --fix ]; then
  "$format" -i "${differ[@]}"
  printf 'formatted: %s\n' "${differ[@]}"
  exit 0
fi
echo "${#differ[@]} of ${#files[@]} C++ files are not formatted as $format would:"
printf '  %s\n' "${differ[@]}"
echo "format them with: scripts/check-format.sh --fix"
echo "(or: $format -i ${differ[*]})"
exit 1
