#!/usr/bin/env bash
# Builds the browser version and serves it on a loopback port (GOLF_WEB_PORT,
# or a free one) until interrupted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$("$root/scripts/build-web.sh" | tail -n 1)
port=${GOLF_WEB_PORT:-$(python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')}
echo "The game is served at http://127.0.0.1:$port/ (Ctrl-C stops it)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
