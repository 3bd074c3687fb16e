#!/usr/bin/env bash
# Installs every Debian package Ruvo needs to build, run and test.
# Quick when everything is already there: apt is only asked when a package is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config git ca-certificates clang-format clang-tidy
  # backend libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev libglib2.0-bin
  libpcre2-dev libicu-dev nlohmann-json3-dev libsodium-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest
  # run time: the default terminal shell, icons and fonts for the window
  zsh gvfs adwaita-icon-theme fonts-dejavu-core fonts-noto-cjk
  # end-to-end and benchmarks: a virtual display, a small window manager, WebDriver, a browser
  xvfb xauth openbox webkit2gtk-driver chromium dbus-x11 at-spi2-core
  # end-to-end: closing the window through the window manager, reading the clipboard
  wmctrl xclip
  # end-to-end: key presses as real X events
  xdotool
  # benchmarks
  python3 valgrind ripgrep
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

need_node=0
if ! command -v node >/dev/null 2>&1; then
  need_node=1
elif [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "ruvo: Node.js 20 or newer is needed (found $(node --version))" >&2
  exit 1
fi
[ "$need_node" = 1 ] && missing+=(nodejs npm)

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
