#!/usr/bin/env bash
# Installs what is missing, builds Tokibako and @kei, and starts the clock on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOKIBAKO_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target tokibako kei

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  here=$PWD
  cat >&2 <<MSG
No display: Tokibako is a desktop clock and needs an X11 (or XWayland) session.
The built programs are in $here/build/. To try the clock on a virtual display:
  $here/scripts/install-deps.sh --test   # Xvfb, and icewm: a window manager with a tray
  Xvfb :99 -screen 0 1024x768x24 & sleep 1
  DISPLAY=:99 icewm & sleep 1
  DISPLAY=:99 $here/build/tokibako &
and, to look at it, a screenshot of that display:
  DISPLAY=:99 xwd -root -out clock.xwd
MSG
  exit 1
fi
exec build/tokibako
