// Internal: what the layer's parts ask of the running program.
#pragma once

namespace platform {
class Window;
bool IsStartWindow(const Window* window);
}  // namespace platform
