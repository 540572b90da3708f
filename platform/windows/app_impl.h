// Internal: what the layer's parts ask of the running program.
#pragma once

class QApplication;

namespace platform {
class Window;
bool IsStartWindow(const Window* window);
// Whether the start is over and the start window runs: what happens from then on, a
// person or another program asked for.
bool StartIsOver();
// Whatever a person does with the program's windows first brings the timers up to date.
void WatchInput(QApplication& app);
}  // namespace platform
