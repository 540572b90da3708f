// Internal: what the layer's parts ask of the running program.
#pragma once

namespace platform {
class Window;
bool IsStartWindow(const Window* window);
}  // namespace platform

namespace platform {
// A later copy that found the program running: asks the running copy to show windows
// that nothing on the desktop could bring back. The running copy decides.
void AskRunningCopyToComeBack();
}  // namespace platform
