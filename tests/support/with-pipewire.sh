#!/usr/bin/env bash
# Runs a command against a private, headless audio server: a session bus,
# PipeWire, its session manager and one null sink (mono) that plays into
# nothing, all in a fresh XDG_RUNTIME_DIR. ALSA's default device (through
# pipewire-alsa) then goes to this server. When the command ends, the server
# and everything started for it are ended and the directory is removed; the
# exit status is the command's.
#
#   tests/support/with-pipewire.sh CMD [ARGS...]
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 CMD [ARGS...]" >&2
  exit 2
fi
for tool in dbus-run-session pipewire wireplumber pw-cli; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is not installed" >&2
    exit 2
  fi
done

runtime=$(mktemp -d "${TMPDIR:-/tmp}/with-pipewire.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
# The server must not find a user's own configuration or state.
export PIPEWIRE_RUNTIME_DIR="$runtime"
export XDG_STATE_HOME="$runtime/state" XDG_CONFIG_HOME="$runtime/config"
unset PIPEWIRE_REMOTE PULSE_SERVER DBUS_SESSION_BUS_ADDRESS

inner() {
  set -u
  log="$XDG_RUNTIME_DIR/server.log"
  manager=""
  pipewire >"$log" 2>&1 &
  server=$!
  trap stop_server EXIT
  local tries=0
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
  manager=$!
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
  local status=0
  "$@" || status=$?
  stop_server
  trap - EXIT
  return $status
}
stop_server() {
  if [ -n "${manager:-}" ]; then
    kill "$manager" 2>/dev/null || true
    wait "$manager" 2>/dev/null || true
  fi
  if [ -n "${server:-}" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
}
export -f inner stop_server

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
