#!/usr/bin/env bash
# Runs a command against a private, headless audio server: a session bus,
# PipeWire, its session manager and one null sink (mono) that plays into
# nothing, all in a fresh XDG_RUNTIME_DIR. ALSA's default device (through
# pipewire-alsa) then goes to this server. When the command ends, the server
# and everything started for it are ended and the directory is removed; the
# exit status is the command's.
#
#   tests/support/with-pipewire.sh [--pulse] CMD [ARGS...]
#
# With --pulse the server also speaks the PulseAudio protocol
# (pipewire-pulse), as desktops that run PulseAudio are reached.
#
# From within CMD, the server can be made to go away as in a crash (both
# processes killed outright) and be started again, its null sink made the
# default once more:
#
#   tests/support/with-pipewire.sh --kill-server
#   tests/support/with-pipewire.sh --start-server
#
# be made to stall for MS milliseconds (stopped and continued, as a server
# on a loaded machine is held up):
#
#   tests/support/with-pipewire.sh --stall-server MS
#
# and be set to take its audio in blocks of QUANTUM frames at RATE Hz (its
# limits raised to allow them); this ends once a stream played through the
# server shows that it does, or fails after a few seconds saying what it
# runs at:
#
#   tests/support/with-pipewire.sh --clock QUANTUM RATE
set -euo pipefail

usage() {
  echo "usage: $0 [--pulse] CMD [ARGS...] | --kill-server | --start-server |" \
    "--stall-server MS | --clock QUANTUM RATE" >&2
  exit 2
}
[ $# -eq 0 ] && usage
for tool in dbus-run-session pipewire wireplumber pw-cli pw-cat pw-metadata \
  pw-profiler; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is not installed" >&2
    exit 2
  fi
done

# Waits until COMMAND succeeds, five seconds at the most; otherwise says
# that WHAT did not happen, with the server's log.
wait_for() {
  local what=$1 tries=0
  shift
  until "$@"; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then
      echo "with-pipewire: $what" >&2
      cat "$XDG_RUNTIME_DIR/server.log" >&2
      return 2
    fi
    sleep 0.05
  done
}
server_listens() {
  [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] || ! kill -0 "$1" 2>/dev/null
}
# The sink is ready once the session manager has made it the default.
sink_ready() {
  pw-cli info nullsink >/dev/null 2>&1 &&
    { ! command -v wpctl >/dev/null ||
      wpctl inspect @DEFAULT_AUDIO_SINK@ 2>/dev/null | grep -q nullsink; }
}
pulse_listens() { [ -S "$XDG_RUNTIME_DIR/pulse/native" ]; }

# The server's processes, by the files their ids are kept in.
start_server() {
  local log="$XDG_RUNTIME_DIR/server.log"
  rm -f "$XDG_RUNTIME_DIR/pipewire-0" "$XDG_RUNTIME_DIR/pipewire-0-manager"
  pipewire >>"$log" 2>&1 &
  disown
  echo $! >"$XDG_RUNTIME_DIR/server.pid"
  local server=$!
  wait_for "the server did not start" server_listens "$server" || return
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with-pipewire: the server did not start" >&2
    cat "$log" >&2
    return 2
  fi
  wireplumber >>"$log" 2>&1 &
  disown
  echo $! >"$XDG_RUNTIME_DIR/manager.pid"
  if [ "${WITH_PIPEWIRE_PULSE:-}" = 1 ]; then
    rm -rf "$XDG_RUNTIME_DIR/pulse"
    pipewire-pulse >>"$log" 2>&1 &
    disown
    echo $! >"$XDG_RUNTIME_DIR/pulse.pid"
  fi
  pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=nullsink media.class=Audio/Sink object.linger=true audio.position=[MONO] }' >/dev/null
  wait_for "the null sink did not appear" sink_ready || return
  if [ "${WITH_PIPEWIRE_PULSE:-}" = 1 ]; then
    wait_for "the PulseAudio protocol did not start" pulse_listens || return
  fi
}
# Ends both processes with `signal` and waits until they have gone.
end_server() {
  local signal=$1 name pid
  for name in pulse manager server; do
    pid=$(cat "$XDG_RUNTIME_DIR/$name.pid" 2>/dev/null) || continue
    kill "-$signal" "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
    rm -f "$XDG_RUNTIME_DIR/$name.pid"
  done
}

# Stops the server for `ms` milliseconds, then lets it go on.
stall_server() {
  local ms=$1 pid
  pid=$(cat "$XDG_RUNTIME_DIR/server.pid")
  kill -STOP "$pid"
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  kill -CONT "$pid"
}
# Sets the server's clock and waits until a stream shows it in effect: the
# server's profiler reports the period of each cycle, QUANTUM / RATE.
set_clock() {
  local quantum=$1 rate=$2 tries=0 period=none
  pw-metadata -n settings 0 clock.max-quantum 8192 >/dev/null
  pw-metadata -n settings 0 clock.allowed-rates '[ 44100 48000 ]' >/dev/null
  pw-metadata -n settings 0 clock.force-rate "$rate" >/dev/null
  pw-metadata -n settings 0 clock.force-quantum "$quantum" >/dev/null
  local want=$((quantum * 1000000 / rate))
  pw-cat -p --format s16 --rate 48000 --channels 1 - </dev/zero >/dev/null 2>&1 &
  local stream=$!
  local log="$XDG_RUNTIME_DIR/profiler.log"
  while [ $tries -lt 10 ]; do
    tries=$((tries + 1))
    rm -f "$log"
    # It leaves plots and a script where it runs: in the runtime directory,
    # removed with the server.
    (cd "$XDG_RUNTIME_DIR" && timeout 0.5 pw-profiler -o "$log" >/dev/null 2>&1) || true
    # The period the cycle was planned for, in microseconds.
    period=$(tail -n 1 "$log" 2>/dev/null | cut -f 4)
    if [ -n "$period" ] && [ $((period - want)) -ge -1 ] &&
      [ $((period - want)) -le 1 ]; then
      kill "$stream" 2>/dev/null || true
      wait "$stream" 2>/dev/null || true
      return 0
    fi
  done
  kill "$stream" 2>/dev/null || true
  wait "$stream" 2>/dev/null || true
  echo "with-pipewire: asked for $quantum frames at $rate Hz ($want us)," \
    "the server's cycle is ${period:-unknown} us" >&2
  return 1
}

case "$1" in
  --kill-server | --start-server | --stall-server | --clock)
    if [ -z "${WITH_PIPEWIRE_RUNTIME:-}" ]; then
      echo "$0: $1 works only within a command run by $0" >&2
      exit 2
    fi
    export XDG_RUNTIME_DIR="$WITH_PIPEWIRE_RUNTIME"
    case "$1" in
      --kill-server) end_server KILL ;;
      --start-server) start_server ;;
      --stall-server)
        [ $# -eq 2 ] || usage
        stall_server "$2"
        ;;
      --clock)
        [ $# -eq 3 ] || usage
        set_clock "$2" "$3"
        ;;
    esac
    exit
    ;;
esac

if [ "$1" = --pulse ]; then
  shift
  [ $# -eq 0 ] && usage
  if ! command -v pipewire-pulse >/dev/null; then
    echo "$0: pipewire-pulse is not installed" >&2
    exit 2
  fi
  export WITH_PIPEWIRE_PULSE=1
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/with-pipewire.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" WITH_PIPEWIRE_RUNTIME="$runtime"
# The server must not find a user's own configuration or state.
export PIPEWIRE_RUNTIME_DIR="$runtime"
export XDG_STATE_HOME="$runtime/state" XDG_CONFIG_HOME="$runtime/config"
unset PIPEWIRE_REMOTE PULSE_SERVER DBUS_SESSION_BUS_ADDRESS

inner() {
  set -u
  trap 'end_server TERM' EXIT
  start_server || return $?
  local status=0
  "$@" || status=$?
  end_server TERM
  trap - EXIT
  return $status
}
export -f inner start_server end_server wait_for server_listens sink_ready \
  pulse_listens

status=0
# The bus daemon's own complaints (it cannot raise its file limit in a
# container) are not the command's output.
printf '#!/bin/sh\nexec dbus-daemon "$@" 2>/dev/null\n' >"$runtime/bus-daemon"
chmod +x "$runtime/bus-daemon"
# In a process group of its own, so that everything started for the server
# can be ended together should this script itself be stopped (a test's
# timeout). Its standard input stays the command's.
setsid dbus-run-session --dbus-daemon="$runtime/bus-daemon" -- \
  bash -c 'inner "$@"' inner "$@" <&0 &
session=$!
trap 'kill -TERM -- "-$session" 2>/dev/null; wait "$session"; rm -rf "$runtime"; exit 143' TERM INT HUP
wait "$session" || status=$?
exit $status
