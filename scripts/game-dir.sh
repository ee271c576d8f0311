#!/usr/bin/env bash
# Prepares the per-user game directory and prints its path:
#   game-dir.sh DATA_DIR...
# The directory is $XDG_DATA_HOME/kavrin, or ~/.local/share/kavrin when
# XDG_DATA_HOME is unset or not an absolute path. Every sample and the page
# kavrin.txt that is missing there becomes a symbolic link to the file in
# the first DATA_DIR that holds it, so that the game directory follows an
# upgrade of the installation and keeps no copy of it when it is removed.
# A link that no longer leads anywhere (the installation moved or went) is
# made again, and a copy that an earlier version of this script left there,
# still the same as the installation's file, becomes a link. Anything else
# of that name is the player's own and is kept, as are kavrin.cfg and
# kavrin.sav.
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
  source=
  for from in "$@"; do
    if [ -f "$from/$file" ]; then
      case "$from" in
        /*) source=$from/$file ;;
        *) source=$PWD/$from/$file ;;
      esac
      break
    fi
  done
  if [ -z "$source" ]; then
    echo "game-dir.sh: $file is missing from the installation ($*)" >&2
    exit 1
  fi
  if [ -L "$target" ]; then
    # A link that still leads to a file is kept, wherever it leads.
    [ ! -e "$target" ] || continue
  elif [ -e "$target" ]; then
    [ -f "$target" ] && cmp -s -- "$target" "$source" || continue
  fi
  # Made under a temporary name and renamed over the old entry, so that a
  # program starting meanwhile finds either the old entry or the link.
  partial=$dir/.$file.$$
  if ! ln -sfn -- "$source" "$partial" 2>/dev/null ||
    ! mv -fT -- "$partial" "$target" 2>/dev/null; then
    rm -f -- "$partial"
    echo "game-dir.sh: cannot link $file into $dir" >&2
    exit 1
  fi
done

printf '%s\n' "$dir"
