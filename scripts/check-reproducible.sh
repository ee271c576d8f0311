#!/usr/bin/env bash
# Builds the Debian package a second time, from nothing, in a build
# directory of its own, and compares it with build-package's (made first
# when missing): the two must be the same bytes. On a difference it names
# the members and files that differ.
#   scripts/check-reproducible.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
first=$(ls build-package/kavrin_*.deb 2>/dev/null || ./package | tail -1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
second=$(./package "$scratch/build" | tail -1)
if cmp -s "$first" "$second"; then
  echo "reproducible: $(basename "$first") built twice, the same $(stat -c %s "$first") bytes"
  exit 0
fi
echo "not reproducible: $first and $second differ" >&2
for deb in "$first" "$second"; do
  dir=$scratch/$(basename "$(dirname "$deb")")-x
  mkdir -p "$dir/control" "$dir/data"
  dpkg-deb -e "$deb" "$dir/control"
  dpkg-deb -x "$deb" "$dir/data"
  (cd "$(dirname "$deb")" && ar tv "$(basename "$deb")") >"$dir/members"
  dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time >"$dir/listing"
done
diff -r "$scratch/build-package-x" "$scratch/build-x" >&2 || true
exit 1
