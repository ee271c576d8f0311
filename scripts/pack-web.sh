#!/usr/bin/env bash
# Packs a built site (scripts/build-web.sh) as the archive a web host is
# given: one directory, kavrin/, in a reproducible gzip'd tar (fixed owner,
# order and times), holding only what the pages load. The timing
# benchmark's files (bench*, notes.mjs) and the tests' (records*, the
# recorder tap.js) stay in the built site for scripts/bench-web.sh and the
# browser tests.
#   scripts/pack-web.sh SITE ARCHIVE
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: pack-web.sh SITE ARCHIVE" >&2; exit 2; }
site=$(cd "$1" && pwd)
name=$(basename "$site")
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 \
  --exclude="$name/bench*" --exclude="$name/notes.mjs" \
  --exclude="$name/records*" --exclude="$name/tap.js" \
  --transform="s,^$name,kavrin," -C "$(dirname "$site")" -cf - "$name" | gzip -n -9 > "$2"
