// The screens of the desktop, in twips of the virtual screen that windows move on.
#pragma once
#include <vector>

namespace platform {

struct ScreenArea {
    float left = 0, top = 0, width = 0, height = 0;  // twips
};

// Every screen that is connected now; empty when the toolkit knows of none.
std::vector<ScreenArea> Screens();

// The work area of every screen that is connected now, in the order of Screens(): the
// screen less the strips that panels and docks keep for themselves (see WorkArea).
std::vector<ScreenArea> WorkAreas();

// The area that a window of this outer size, moved to left and top, will really cover:
// its position rounded to whole pixels as a move rounds it, in twips.
ScreenArea Occupied(float left, float top, float width, float height);

// The work area of the screen that holds the given area (the screen it covers the most
// of, or the nearest): the screen less the strips that panels and docks keep for
// themselves, as the window manager names it, or else as the docks reserve them.
ScreenArea WorkArea(const ScreenArea& around);

}  // namespace platform
