#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are there (`deps.sh play`)
# or the build and the tests (`deps.sh test`, the default), or the browser
# build alone (`deps.sh web`). As root it
# installs what is missing; otherwise it names the packages and stops.
set -euo pipefail

packages=(cmake g++ make pkg-config libncurses-dev libasound2-dev)
if [ "${1:-test}" = test ]; then
  packages+=(libgtest-dev googletest tmux)
fi
# The browser build and its tests in headless Chromium. A node and npm of
# another origin on PATH serve as well as Debian's.
web_packages=(emscripten chromium fonts-dejavu-core python3)
command -v node >/dev/null || web_packages+=(nodejs)
command -v npm >/dev/null || web_packages+=(npm)
case "${1:-test}" in
  web) packages=(cmake make "${web_packages[@]}") ;;
  test) packages+=("${web_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
else
  echo "These Debian packages are needed; please install them:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
