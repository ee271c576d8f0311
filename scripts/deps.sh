#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are there (`deps.sh play`),
# the build and the Debian package (`deps.sh package`), the browser build
# alone (`deps.sh web`), all that and the tests (`deps.sh test`, the
# default), or the tests and the flake hunt's load (`deps.sh hunt`). As root
# it installs what is missing; otherwise it names the packages and stops.
set -euo pipefail

packages=(cmake g++ make pkg-config libncurses-dev libasound2-dev
  libvterm-dev libspeechd-dev)
# The browser build and its tests in headless Chromium and Firefox ESR,
# Firefox with its sound through the PulseAudio protocol of a private
# PipeWire (tests/support/with-pipewire.sh). A node and npm of another
# origin on PATH serve as well as Debian's.
# opus-tools: the page's samples compressed (opusenc).
web_packages=(emscripten chromium firefox-esr fonts-dejavu-core python3 fonttools
  opus-tools pipewire pipewire-pulse wireplumber dbus dbus-daemon)
command -v node >/dev/null || web_packages+=(nodejs)
command -v npm >/dev/null || web_packages+=(npm)
case "${1:-test}" in
  play) ;;
  package) packages+=(dpkg-dev file) ;;
  web) packages=(cmake make "${web_packages[@]}") ;;
  test | hunt)
    # stress-ng: the load scripts/flake-hunt.sh runs the tests under.
    [ "${1:-test}" = hunt ] && packages+=(stress-ng)
    # PipeWire: a private audio server for the tests of a late audio output
    # and of the sound check; pipewire-pulse and ALSA's pulse plugin for
    # the same server through the PulseAudio protocol.
    # appstream: appstreamcli checks the package's metainfo.
    # clang-format-14: the one version the format check accepts.
    # speech-dispatcher with espeak-ng: the smoke run of the spoken game
    # against a real speech server, and the voice of the screen reader the
    # page is tested with: orca, with at-spi2-core, on an xvfb display, keys
    # sent as X events by xdotool.
    packages+=(dpkg-dev file libgtest-dev googletest tmux mandoc man-db
      lintian appstream pipewire pipewire-alsa wireplumber dbus dbus-daemon
      pipewire-pulse libasound2-plugins clang-format-14 speech-dispatcher
      speech-dispatcher-espeak-ng espeak-ng orca at-spi2-core xvfb xdotool
      "${web_packages[@]}")
    ;;
  *)
    echo "usage: deps.sh [play|package|web|test|hunt]" >&2
    exit 2
    ;;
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
