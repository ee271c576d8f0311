#!/usr/bin/env bash
# Runs a command against a private, headless audio server: a session bus,
# PipeWire, its session manager and one null sink (mono) that plays into
# nothing, all in a fresh XDG_RUNTIME_DIR. ALSA's default device (through
# pipewire-alsa) then goes to this server, and so does the PulseAudio
# protocol where pipewire-pulse is installed. When the command ends, the server
# and everything started for it are ended and the directory is removed; the
# exit status is the command's.
#
#   tests/support/with-pipewire.sh CMD [ARGS...]
#
# From within CMD, the server can be made to go away as in a crash (both
# processes killed outright) and be started again, its null sink made the
# default once more:
#
#   tests/support/with-pipewire.sh --kill-server
#   tests/support/with-pipewire.sh --start-server
set -euo pipefail

usage() {
  echo "usage: $0 CMD [ARGS...] | --kill-server | --start-server" >&2
  exit 2
}
[ $# -eq 0 ] && usage
for tool in dbus-run-session pipewire wireplumber pw-cli; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is not installed" >&2
    exit 2
  fi
done

# The server's processes, by the files their ids are kept in.
start_server() {
  local log="$XDG_RUNTIME_DIR/server.log"
  rm -f "$XDG_RUNTIME_DIR/pipewire-0" "$XDG_RUNTIME_DIR/pipewire-0-manager"
  pipewire >>"$log" 2>&1 &
  disown
  echo $! >"$XDG_RUNTIME_DIR/server.pid"
  local server=$! tries=0
  until [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
      echo "with-pipewire: the server did not start" >&2
      cat "$log" >&2
      return 2
    fi
    sleep 0.05
  done
  wireplumber >>"$log" 2>&1 &
  disown
  echo $! >"$XDG_RUNTIME_DIR/manager.pid"
  # The PulseAudio protocol too, for the programs that speak only it (a
  # browser): its socket is $XDG_RUNTIME_DIR/pulse/native.
  if command -v pipewire-pulse >/dev/null; then
    pipewire-pulse >>"$log" 2>&1 &
    disown
    echo $! >"$XDG_RUNTIME_DIR/pulse.pid"
    tries=0
    until [ -S "$XDG_RUNTIME_DIR/pulse/native" ]; do
      tries=$((tries + 1))
      if [ $tries -gt 100 ]; then
        echo "with-pipewire: the PulseAudio server did not start" >&2
        cat "$log" >&2
        return 2
      fi
      sleep 0.05
    done
  fi
  pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=nullsink media.class=Audio/Sink object.linger=true audio.position=[MONO] }' >/dev/null
  # The sink is ready once the session manager has made it the default.
  tries=0
  until pw-cli info nullsink >/dev/null 2>&1 &&
    { ! command -v wpctl >/dev/null || wpctl inspect @DEFAULT_AUDIO_SINK@ 2>/dev/null | grep -q nullsink; }; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then
      echo "with-pipewire: the null sink did not appear" >&2
      cat "$log" >&2
      return 2
    fi
    sleep 0.05
  done
}
# Ends the server's processes with `signal` and waits until they have gone.
end_server() {
  local signal=$1 name pid
  for name in pulse manager server; do
    pid=$(cat "$XDG_RUNTIME_DIR/$name.pid" 2>/dev/null) || continue
    kill "-$signal" "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
    rm -f "$XDG_RUNTIME_DIR/$name.pid"
  done
}

case "$1" in
  --kill-server | --start-server)
    if [ -z "${WITH_PIPEWIRE_RUNTIME:-}" ]; then
      echo "$0: $1 works only within a command run by $0" >&2
      exit 2
    fi
    export XDG_RUNTIME_DIR="$WITH_PIPEWIRE_RUNTIME"
    if [ "$1" = --kill-server ]; then end_server KILL; else start_server; fi
    exit
    ;;
esac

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
export -f inner start_server end_server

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
