#!/usr/bin/env bash
# Installs what is missing, builds Tokibako and @kei, and starts the clock on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOKIBAKO_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target tokibako kei

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
No display: Tokibako is a desktop clock and needs an X11 (or XWayland) session.
Built programs are in build/. To try it on a virtual display:
  Xvfb :1 -screen 0 1024x768x24 & icewm --display=:1 &   # a window manager with a system tray
  DISPLAY=:1 build/tokibako
MSG
  exit 1
fi
exec build/tokibako
