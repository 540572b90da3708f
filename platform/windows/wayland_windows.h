// Internal: the windows of a Wayland desktop's own clients, which no X11 request reaches.
#pragma once

namespace platform::wayland {

// On a Wayland desktop whose compositor lets another program do it (KWin, through its
// scripting interface on the session bus): asks it to minimise every window a task bar
// lists that can be minimised, the Wayland clients' as well as XWayland's, on a later turn
// of its event loop. Nothing is waited for. False where the desktop is not a Wayland one
// or there is no session bus to ask on.
bool MinimizeAll();

}  // namespace platform::wayland
