// Internal: what the layer's parts ask of the running program.
#pragma once

class QApplication;

namespace platform {
class Window;
bool IsStartWindow(const Window* window);
// Whatever a person does with the program's windows first brings the timers up to date.
void WatchInput(QApplication& app);
}  // namespace platform

namespace platform {
// A later copy that found the program running: asks the running copy to show windows
// that nothing on the desktop could bring back. The running copy decides.
void AskRunningCopyToComeBack();
}  // namespace platform
