#!/bin/bash
# with-pipewire.sh CMD ARGS...
# Runs CMD with a headless PipeWire server of its own whose one device is a
# null sink: ALSA's default device (through pipewire-alsa) then opens and
# plays into nothing. The server, its session manager and its message bus
# end with CMD; the exit status is CMD's.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: with-pipewire.sh CMD ARGS..." >&2
  exit 2
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/with-pipewire-XXXXXX")
trap 'rm -rf -- "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
unset PIPEWIRE_REMOTE PULSE_SERVER

# The message bus complains on standard error about limits it cannot
# raise: CMD gets the real standard error as descriptor 3 and the bus none.
status=0
exec 3>&2
dbus-run-session -- bash -c '
  set -u
  pipewire >/dev/null 2>&1 &
  server=$!
  trap "kill \$server \${session:-} 2>/dev/null; wait" EXIT
  for _ in $(seq 200); do
    [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break
    sleep 0.05
  done
  wireplumber >/dev/null 2>&1 &
  session=$!
  pw-cli create-node adapter "{ factory.name=support.null-audio-sink
    node.name=nullsink media.class=Audio/Sink object.linger=true
    audio.position=[MONO] }" >/dev/null
  # The sink is there once the server lists it.
  for _ in $(seq 200); do
    pw-cli ls Node 2>/dev/null | grep -q "node.name = \"nullsink\"" && break
    sleep 0.05
  done
  "$@" 2>&3 3>&-
' with-pipewire "$@" 2>/dev/null || status=$?
exit "$status"
