#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tokibako need,
# skipping those already installed. Needs root (or sudo) only when something is missing.
set -euo pipefail

build=(cmake g++ make pkg-config qt6-base-dev libxcb1-dev libgtest-dev libgmock-dev
       fonts-ipafont-gothic fonts-noto-cjk fonts-dejavu-core qt6-translations-l10n)
test=(xvfb xauth icewm xdotool x11-utils x11-apps python3 metacity xfwm4 dbus-daemon faketime
      desktop-file-utils appstream man-db openbox dbus-x11 fluxbox trayer xfce4-panel xfconf kwin-x11 wmctrl
      x11-xserver-utils  # xrdb, which sets Xft.dpi for the scaled desktops
      gnome-shell gnome-shell-extension-appindicator  # GNOME's top bar, with its icon host
      at-spi2-core python3-pyatspi  # the accessibility bus, and a screen reader's view of it
      clang libclang-rt-14-dev)  # the fuzz test: libFuzzer's runtime is only recommended by clang

want=("${build[@]}")
[ "${1:-}" = "--test" ] && want+=("${test[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# apt's own lines (Get, Unpacking, Setting up) are the progress of a first install.
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
echo "Installed: ${missing[*]}"
