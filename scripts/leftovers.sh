#!/usr/bin/env bash
# Finds the processes whose environment holds a mark (NAME=value exactly:
# ./test exports GOLF_TEST_RUN, each test program and browser suite
# GOLF_TEST_PROGRAM, and every process they start inherits it), gives them
# a moment to end by themselves, then names and ends what is left.
#   scripts/leftovers.sh NAME=value [LABEL]
# Exits 1 if anything had to be ended (listed on standard error, and
# appended to $GOLF_LEFTOVERS_LOG where that is set), 0 if nothing was left.
set -uo pipefail
mark=${1:?usage: leftovers.sh NAME=value [LABEL]}
label=${2:-$mark}
# Not marked itself: neither this script nor what it runs is a leftover.
name=${mark%%=*}
if [ -n "${!name+set}" ]; then exec env -u "$name" "$0" "$@"; fi

marked() {
  # /proc/PID/environ is the environment a process was started with, each
  # entry ended by a NUL; a process that cannot be read is not ours.
  grep -lzxF -- "$mark" /proc/[0-9]*/environ 2>/dev/null |
    sed 's|^/proc/\([0-9]*\)/environ$|\1|' || true
}

left=$(marked)
for _ in $(seq 40); do
  [ -z "$left" ] && exit 0
  sleep 0.05
  left=$(marked)
done
[ -z "$left" ] && exit 0

for pid in $left; do
  command=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || continue
  line="left running by $label: $pid $command"
  echo "$line" >&2
  if [ -n "${GOLF_LEFTOVERS_LOG:-}" ]; then echo "$line" >>"$GOLF_LEFTOVERS_LOG"; fi
  kill -TERM "$pid" 2>/dev/null
  kill -CONT "$pid" 2>/dev/null
done
for _ in $(seq 40); do
  left=$(marked)
  [ -z "$left" ] && exit 1
  sleep 0.05
done
# shellcheck disable=SC2086
kill -KILL $left 2>/dev/null
exit 1
