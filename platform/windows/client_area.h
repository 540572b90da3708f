// Internal: the client area of a window, where its surface is shown.
#pragma once

#include "platform/windows/window_impl.h"

class QWidget;

namespace platform {

// A new client area inside parent, showing the window's surface.
QWidget* NewClientArea(QWidget* parent, Window::Impl& window);

}  // namespace platform
