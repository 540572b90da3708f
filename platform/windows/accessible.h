// Internal: what screen readers learn of the windows over the toolkit's accessibility
// (AT-SPI on the desktop's accessibility bus): each window's name, the text its face
// shows, and its picture buttons, which they can press.
#pragma once
#include <functional>
#include <string>

#include "platform/windows/window_impl.h"

class QWidget;

namespace platform::accessible {

// The window as a frame of its own name (the design's, or else its caption) holding its
// client area, whose text is what the surface shows.
void DescribeWindow(Window::Impl& window);
// A control as a button of that name, whose press action calls press.
void DescribeButton(QWidget& control, const std::string& name, std::function<void()> press);
// The client area's face changed on the screen: where a screen reader listens, it is told
// the text that changed. Nothing is done otherwise.
void FaceChanged(QWidget& client);

}  // namespace platform::accessible
