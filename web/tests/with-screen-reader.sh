#!/usr/bin/env bash
# Runs a command beside a real screen reader: a virtual X display, a
# session bus with the accessibility bus it starts, speech-dispatcher with
# espeak-ng, Debian's Orca (its debug log the record of what it speaks) and
# Debian's Chromium in a window with accessibility on, all in a fresh
# directory under $TMPDIR with a home and XDG directories of their own. The
# command gets
#   DISPLAY             the display, where xdotool sends real key events
#   GOLF_CDP            the browser's DevTools address
#   GOLF_ORCA_LOG       Orca's debug log
# When it ends, or this script is stopped, everything started here is
# ended and the directory removed (its logs first copied to
# $GOLF_SCREEN_READER_LOGS when that is set); the exit status is the
# command's.
#
#   web/tests/with-screen-reader.sh CMD [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 0 ] && { echo "usage: $0 CMD [ARGS...]" >&2; exit 2; }
for tool in Xvfb dbus-daemon speech-dispatcher xdotool /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is not installed" >&2
    exit 2
  fi
done
if ! /usr/bin/python3 -c "import orca.orca_platform" 2>/dev/null; then
  echo "$0: orca is not installed" >&2
  exit 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/screen-reader.XXXXXX")
# Every process started from here carries this in its environment, also
# those the bus starts on demand (the accessibility bus and its registry):
# the end finds them by it.
export GOLF_SCREEN_READER_RUN="$dir"
started=()

# The processes that carry the mark, this script and its callers aside.
marked() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ] && continue
    if grep -qzxF "GOLF_SCREEN_READER_RUN=$dir" "$environ" 2>/dev/null; then
      echo "$pid"
    fi
  done
}
finish() {
  local status=$? pid tries=0
  trap - EXIT TERM INT HUP
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  while [ -n "$(marked)" ] && [ $tries -lt 30 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  for pid in $(marked); do kill -KILL "$pid" 2>/dev/null || true; done
  if [ -n "${GOLF_SCREEN_READER_LOGS:-}" ]; then
    mkdir -p "$GOLF_SCREEN_READER_LOGS"
    cp "$dir"/*.log "$dir"/*.out "$dir"/speechd-log/* "$GOLF_SCREEN_READER_LOGS/" 2>/dev/null || true
  fi
  rm -rf "$dir"
  exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

mkdir -p "$dir"/{home,config,data,cache,state,runtime,tmp,profile,speechd/modules,speechd-log}
chmod 700 "$dir/runtime"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
export XDG_CACHE_HOME="$dir/cache" XDG_STATE_HOME="$dir/state" XDG_RUNTIME_DIR="$dir/runtime"
# What the browser keeps beside its profile (its singleton's socket) goes
# with the rest.
export TMPDIR="$dir/tmp"
# Orca's words and its log's times the same on every machine: English, and
# times of day in UTC (the suite reads them against the page's clock).
export LC_ALL=C.UTF-8 LANGUAGE=en TZ=UTC
export GSETTINGS_BACKEND=memory
unset DISPLAY WAYLAND_DISPLAY SPEECHD_ADDRESS AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS

# Waits (up to 30 s, for a loaded machine) until the command after the
# first three words succeeds, while process `pid` lives; else stops, saying
# `what` did not start, with the end of its `log`.
await_ready() {
  local pid=$1 what=$2 log=$3 tries=0
  shift 3
  until "$@"; do
    tries=$((tries + 1))
    if [ $tries -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "with-screen-reader: $what did not start" >&2
      tail -n 20 "$log" >&2
      exit 2
    fi
    sleep 0.05
  done
}

# The display: on a free number, its socket in the abstract namespace only.
Xvfb -displayfd 3 -nolisten tcp -nolisten unix -screen 0 1280x1024x24 \
  3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
started+=($!)
disown
await_ready $! "the X server" "$dir/xvfb.log" test -s "$dir/display"
DISPLAY=":$(cat "$dir/display")"
export DISPLAY

# What the services it starts print goes to its log.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" \
  --print-address=3 3>"$dir/bus-address" >"$dir/bus.log" 2>&1 &
started+=($!)
disown
await_ready $! "the session bus" "$dir/bus.log" test -s "$dir/bus-address"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus-address")
export DBUS_SESSION_BUS_ADDRESS

# speech-dispatcher on a socket of its own, speaking with espeak-ng into
# ALSA's null device: a real audio device stalls on a loaded machine, and
# held the server (and with it Orca) at a cancel.
cat >"$dir/speechd/speechd.conf" <<'EOF'
LogLevel 3
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultModule espeak-ng
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
EOF
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$dir/speechd/modules/"
speech-dispatcher -s -t 0 -c unix_socket -S "$dir/speechd.sock" -C "$dir/speechd" \
  -L "$dir/speechd-log" >"$dir/speechd.out" 2>&1 &
started+=($!)
disown
await_ready $! "speech-dispatcher" "$dir/speechd.out" test -S "$dir/speechd.sock"
export SPEECHD_ADDRESS="unix_socket:$dir/speechd.sock"

export GOLF_ORCA_LOG="$dir/orca.log"
/usr/bin/python3 "$here/orca-session.py" "$GOLF_ORCA_LOG" >"$dir/orca.out" 2>&1 &
started+=($!)
disown
await_ready $! "Orca" "$dir/orca.out" grep -qs "SPEECH OUTPUT: 'Screen reader on.'" "$GOLF_ORCA_LOG"

# The browser in a window, as a player has it: not headless, accessibility
# on from the start, no sandbox only where it runs as root (it will not
# start otherwise).
browser=${GOLF_CHROMIUM:-$(command -v chromium || echo /usr/bin/chromium)}
# shellcheck disable=SC2054  # (the comma is the window position's)
flags=(--user-data-dir="$dir/profile" --remote-debugging-port=0
  --force-renderer-accessibility --no-first-run --no-default-browser-check
  --disable-background-networking --disable-component-update --disable-sync
  --disable-gpu --password-store=basic --lang=en-US
  --window-position=0,0 --window-size=1280,1024)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
# A first page of its own, so that the page has the keyboard's focus (on
# about:blank the address bar takes it).
"$browser" "${flags[@]}" "data:text/html,<title>screen reader suite</title>" \
  >"$dir/browser.log" 2>&1 &
started+=($!)
disown
await_ready $! "the browser" "$dir/browser.log" test -s "$dir/profile/DevToolsActivePort"
GOLF_CDP="http://127.0.0.1:$(head -n 1 "$dir/profile/DevToolsActivePort")"
export GOLF_CDP

"$@"
