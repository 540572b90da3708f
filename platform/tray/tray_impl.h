// Internal: what the layer's other parts ask of the notification-area icons.
#pragma once

namespace platform {
// With no notification area to show them, the icons' windows that are hidden cannot be
// reached by the user: each gets its icon's double-click, as if the user had given it.
void RestoreUnreachableIconWindows();
}  // namespace platform
