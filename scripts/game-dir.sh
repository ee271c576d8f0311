#!/usr/bin/env bash
# Prepares the per-user game directory and prints its path:
#   game-dir.sh DATA_DIR...
# The directory is $XDG_DATA_HOME/kavrin, or ~/.local/share/kavrin when
# XDG_DATA_HOME is unset or not an absolute path. Every sample and the page
# kavrin.txt that is missing there is copied in from the first DATA_DIR that
# holds it. Nothing that is already there is replaced, and the player's own
# files (kavrin.cfg, kavrin.sav) are never touched.
set -euo pipefail

files=(aha.wav clap.wav doh.wav fh.wav fun.wav glass.wav golf.wav hit.wav
  hitputt.wav nice.wav ohmygod.wav pen.wav sand.wav sinkputt.wav splash.wav
  swing.wav woods.wav woohoo.wav wow.wav kavrin.txt)

if [ $# -eq 0 ]; then
  echo "usage: game-dir.sh DATA_DIR..." >&2
  exit 2
fi

data=${XDG_DATA_HOME:-}
case "$data" in
  /*) ;;
  *)
    if [ -z "${HOME:-}" ]; then
      echo "game-dir.sh: neither XDG_DATA_HOME nor HOME is set" >&2
      exit 1
    fi
    data=$HOME/.local/share
    ;;
esac
dir=$data/kavrin
if ! mkdir -p -- "$dir" 2>/dev/null || [ ! -d "$dir" ] || [ ! -w "$dir" ]; then
  echo "game-dir.sh: cannot use $dir as the game directory" >&2
  exit 1
fi

for file in "${files[@]}"; do
  target=$dir/$file
  if [ -e "$target" ] || [ -L "$target" ]; then
    continue
  fi
  source=
  for from in "$@"; do
    if [ -f "$from/$file" ]; then
      source=$from/$file
      break
    fi
  done
  if [ -z "$source" ]; then
    echo "game-dir.sh: $file is missing from the installation ($*)" >&2
    exit 1
  fi
  # Copied under a temporary name and renamed, so that an interrupted copy
  # never leaves half a sample behind.
  partial=$(mktemp "$dir/.$file.XXXXXX")
  if ! cp -- "$source" "$partial"; then
    rm -f -- "$partial"
    echo "game-dir.sh: cannot copy $file into $dir" >&2
    exit 1
  fi
  chmod 644 -- "$partial"
  mv -n -- "$partial" "$target"
  rm -f -- "$partial"
done

printf '%s\n' "$dir"
