// Internal: the toolkit's side of a window.
#pragma once
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window.h"

namespace platform {

class TickSource;

// Marks a timer tick: what it draws goes to the screen as it ends.
struct TickScope {
    TickScope();
    ~TickScope();
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;
};

struct Window::Impl {
    Window& owner;
    WindowDesign design;
    int frame;  // pixels of our own dialog frame on each side; 0 under a tool frame (see ToolFrameLayout)
    std::unique_ptr<QWidget> top;
    QWidget* client = nullptr;  // the client area, parent of the controls
    std::unique_ptr<Surface> surface;
    float left, top_;  // twips, as last set (the pixel position may round them)
    float askedLeft, askedTop;  // twips of the last move the program asked for
    QPoint stands;  // pixels: where the window system last said the window stands
    std::vector<QPoint> unanswered;  // pixels of moves on their way to the window manager, oldest first
    bool topmost = false;
    std::uint32_t handle = 0;
    std::vector<TickSource*> timers;  // the timers that draw on it

    Impl(Window& window, const WindowDesign& d);
    QWidget* widget() const { return top.get(); }
    int OuterWidthPixels() const;
    int OuterHeightPixels() const;
    // Whether a window manager answers the window's moves: a window on the screen of an X
    // server. Elsewhere a move takes effect as it is asked.
    bool MovesAnswered() const;
    // Puts the window into or out of the always-on-top band without moving or showing it;
    // a hidden window takes the band with it when it is shown.
    void SetTopmost(bool on);
    // Brings the window in front of the other normal windows and activates it.
    void BringToFront();
    // Brings the window in front of the other normal windows as a click on the tray icon
    // or a pager does.
    void ComeForward();
    // The window system reports where the window stands, in logical pixels (spontaneous:
    // from the window system, not the toolkit's echo of a move of our own).
    void TakePosition(QPointF logical, bool spontaneous);
    // The same from a mouse event's positions in the client area and on the screen.
    void TakePositionUnderPointer(QPointF local, QPointF global);
};

}  // namespace platform
