// A window manager's own moves, for tests on the offscreen platform.
#include <QApplication>
#include <QWindow>

#include "platform/seams/seams.h"
#include "platform/windows/window_impl.h"

namespace platform::seams {

void MoveByWindowManager(platform::Window& window, int xPixels, int yPixels)
{
    QWidget* top = window.impl().widget();
    top->winId();  // the native window is what the window manager moves
    top->windowHandle()->setPosition(xPixels, yPixels);
    QApplication::processEvents();
}

}  // namespace platform::seams
