#!/usr/bin/env bash
# Prepares the per-user game directory and prints its path:
#   game-dir.sh DATA_DIR...
# The directory is $XDG_DATA_HOME/kavrin, or ~/.local/share/kavrin when
# XDG_DATA_HOME is unset or not an absolute path. Every sample and the page
# kavrin.txt there is a symbolic link to the file in the first DATA_DIR
# that holds it, so that the game directory follows the installation that
# runs (an upgrade's new samples, another installation started later) and
# keeps no copy of it when it is removed.
#
# The links this script made are listed beside them (.kavrin-links, each
# with where it led), and each start points them at the running
# installation's files. A link that no longer leads anywhere is made again,
# and a copy that an earlier version of this script left there, still the
# same as the installation's file, becomes a link. Anything else of those
# names is the player's own and is kept: a file, a directory, a link the
# list does not name (or names with another target, as when the player
# replaced it). Without a list that can be used (none yet, a damaged one,
# one that cannot be replaced), a link counts as this script's when it
# leads into kavrin's data: a directory holding every sample and the page
# (or, as in the repository, the samples beside the page's directory).
# kavrin.cfg and kavrin.sav are never touched.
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

list=$dir/.kavrin-links
list_header='# The links here that the kavrin launcher made, and where each leads:
# each start points them at the running installation. A link or a file
# not named here is the player'"'"'s own and is kept.'

# Whether the list may be replaced: a regular file (not a link) with a
# write permission, or nothing yet.
list_replaceable() {
  [ ! -e "$list" ] && [ ! -L "$list" ] && return 0
  [ -f "$list" ] && [ ! -L "$list" ] && [ -w "$list" ] &&
    [ -n "$(find "$list" -maxdepth 0 -perm /222)" ]
}

# The links the list names, with their targets, in `listed`; false when
# there is no list to go by (none, damaged, or one that cannot be
# replaced, so that it would never be put right).
declare -A listed=()
read_list() {
  list_replaceable && [ -f "$list" ] || return 1
  [ -n "$(find "$list" -maxdepth 0 -size -5k)" ] || return 1
  local line name target known file
  while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in '#'*) continue ;; esac
    name=${line%% *}
    target=${line#* }
    known=false
    for file in "${files[@]}"; do [ "$file" = "$name" ] && known=true; done
    if ! $known || [ "$name" = "$line" ] || [ -z "$target" ]; then
      listed=()
      return 1
    fi
    listed[$name]=$target
  done <"$list" || return 1
  return 0
}

# Whether `directory` holds kavrin's data: every sample and the page, in
# it or, as in the repository, the page one level up or the samples in a
# folder samples/ of it.
holds_data() {
  local directory=$1 sample_dir page_dir name all
  for sample_dir in "$directory" "$directory/samples"; do
    for page_dir in "$directory" "$directory/.."; do
      [ -f "$page_dir/kavrin.txt" ] || continue
      all=true
      for name in "${files[@]}"; do
        [ "$name" = kavrin.txt ] || [ -f "$sample_dir/$name" ] || all=false
      done
      $all && return 0
    done
  done
  return 1
}

# Whether the link `entry` leads into kavrin's data (an installation's, a
# repository's).
leads_into_data() {
  local target
  target=$(readlink -f -- "$1") || return 1
  holds_data "$(dirname -- "$target")"
}

have_list=false
if read_list; then have_list=true; fi

made=()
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
    leads=$(readlink -- "$target")
    if [ -e "$target" ]; then
      if $have_list; then
        [ "${listed[$file]:-}" = "$leads" ] || continue
      else
        leads_into_data "$target" || continue
      fi
      if [ "$leads" = "$source" ]; then
        made+=("$file $source")
        continue
      fi
    fi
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
  made+=("$file $source")
done

# The list anew, written whole under a temporary name; one that cannot be
# replaced is left as it is (and counts as none at every start).
if list_replaceable; then
  content=$list_header
  for entry in "${made[@]}"; do content+=$'\n'$entry; done
  if [ ! -f "$list" ] || [ "$(cat -- "$list")" != "$content" ]; then
    partial=$dir/.kavrin-links.$$
    if ! printf '%s\n' "$content" >"$partial" 2>/dev/null ||
      ! mv -fT -- "$partial" "$list" 2>/dev/null; then
      rm -f -- "$partial"
    fi
  fi
fi

printf '%s\n' "$dir"
