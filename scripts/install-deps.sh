#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tokibako need,
# skipping those already installed. Needs root (or sudo) only when something is missing.
set -euo pipefail

build=(cmake g++ make pkg-config qt6-base-dev libxcb1-dev libgtest-dev libgmock-dev
       fonts-ipafont-gothic fonts-dejavu-core)
test=(xvfb xauth icewm xdotool x11-utils x11-apps python3
      openbox dbus-x11)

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
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
