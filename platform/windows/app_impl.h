// Internal: what the layer's parts ask of the running program.
#pragma once

class QApplication;

namespace platform {
class Window;
bool IsStartWindow(const Window* window);
// Whatever a person does with the program's windows first brings the timers up to date.
void WatchInput(QApplication& app);
}  // namespace platform
