// Top-level windows: where they stand, as the program set it and as the window manager
// answers, whether they show, and their fixed dialog frame.
#include "platform/window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/app.h"
#include "platform/draw/picture_impl.h"
#include "platform/draw/surface_impl.h"
#include "platform/draw/units_impl.h"
#include "platform/picture.h"
#include "platform/system/tick_source.h"
#include "platform/windows/accessible.h"
#include "platform/windows/added_room.h"
#include "platform/windows/app_impl.h"
#include "platform/windows/client_area.h"
#include "platform/windows/colours.h"
#include "platform/windows/device_pixels.h"
#include "platform/windows/menu_impl.h"
#include "platform/windows/tool_frame.h"
#include "platform/windows/window_impl.h"
#include "platform/windows/x11.h"

namespace platform {
namespace {

std::vector<Window*>& Registry()
{
    static std::vector<Window*> windows;
    return windows;
}

// The window manager's word of where it has put one of our windows, in device pixels.
void TakeDesktopPlacement(std::uint32_t xWindow, int x, int y)
{
    for (Window* window : Registry())
        if (window && window->impl().top->internalWinId() == WId(xWindow))
            window->impl().TakePosition(device::ToLogical(QPoint(x, y)), true);
}

// The keys that ask for a window's menu, as they do in every toolkit of the desktop.
bool AsksForMenu(const QKeyEvent& e)
{
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    return (e.key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (e.key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

// The fixed dialog frame, three rings of the desktop palette's 3D colours. Each side of a
// ring is a box one pixel thick, which covers its device pixels exactly on a scaled
// desktop too; a line's pen there straddles the pixel's edges.
class FrameWidget : public QWidget {
public:
    explicit FrameWidget(Window::Impl& w) : m_window(w) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        const QColor rings[3][2] = {
            {pal.color(QPalette::Button), pal.color(QPalette::Shadow)},
            {pal.color(QPalette::Light), pal.color(QPalette::Dark)},
            {pal.color(QPalette::Button), pal.color(QPalette::Button)},
        };
        // The frame stands around the design's area, the fixed size; room that the window
        // manager adds beyond it takes the frame's face, the window's back colour too. One
        // that gives less room (icewm rounds a window on a desktop scaled by 1.5 down to the
        // toolkit's size increment of two device pixels) gets the frame around what it gives.
        const int w = std::min(minimumWidth(), width()), h = std::min(minimumHeight(), height());
        FillAddedRoom(p, size(), minimumSize(), pal.color(QPalette::Button));
        for (int i = 0; i < m_window.frame && i < 3; ++i) {
            p.fillRect(QRect(i, i, w - 2 * i, 1), rings[i][0]);
            p.fillRect(QRect(i, i, 1, h - 2 * i), rings[i][0]);
            p.fillRect(QRect(i, h - 1 - i, w - 2 * i, 1), rings[i][1]);
            p.fillRect(QRect(w - 1 - i, i, 1, h - 2 * i), rings[i][1]);
        }
    }
    void moveEvent(QMoveEvent* e) override
    {
        m_window.TakePosition(QPointF(e->pos()), e->spontaneous());
    }
    void closeEvent(QCloseEvent* e) override
    {
        // The window stays; whether it goes, or the program ends, is the program's to say.
        e->ignore();
        m_window.owner.OnCloseRequested();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!AsksForMenu(*e))
            return QWidget::keyPressEvent(e);
        // At the top-left corner of the client area, in the screen's device pixels.
        const PopupPlace atTheWindow(device::ToDevice(m_window.client->mapToGlobal(QPointF(0, 0))));
        m_window.owner.OnMenuKey();
    }

private:
    Window::Impl& m_window;
};

}  // namespace

Window::Impl::Impl(Window& window, const WindowDesign& d)
    : owner(window), design(d), frame(d.titleBar ? 0 : 3), left(d.left), top_(d.top),
      askedLeft(d.left), askedTop(d.top)
{
    x11::WatchWindows(TakeDesktopPlacement);
    const int cw = Px(d.clientWidth), ch = Px(d.clientHeight);
    surface = std::make_unique<Surface>(cw, ch, FaceColour(QApplication::palette()));
    if (d.titleBar) {
        auto tool = std::make_unique<ToolFrame>(*this, QSize(cw, ch));
        client = NewClientArea(tool.get(), *this);
        client->setGeometry(tool->layout().client);
        top = std::move(tool);
    } else {
        top = std::make_unique<FrameWidget>(*this);
        // A plain top-level window, named a utility window at mapping (see x11::SetUtilityType).
        top->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        client = NewClientArea(top.get(), *this);
        client->setGeometry(frame, frame, cw, ch);
        device::FixSize(*top, QSize(cw + 2 * frame, ch + 2 * frame));
    }
    top->setWindowTitle(QString::fromStdString(d.caption));
    if (d.centred) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        left = float((screen.x() + (screen.width() - top->width()) / 2) * kTwipsPerPixel);
        top_ = float((screen.y() + (screen.height() - top->height()) / 2) * kTwipsPerPixel);
        askedLeft = left;
        askedTop = top_;
    }
    stands = QPoint(Px(left), Px(top_));
    top->move(stands);
    accessible::DescribeWindow(*this);
}

bool Window::Impl::MovesAnswered() const
{
    return top->isVisible() && x11::Available();
}

int Window::Impl::OuterWidthPixels() const { return top->width(); }
int Window::Impl::OuterHeightPixels() const { return top->height(); }

// A window manager that keeps windows inside the work area moves them behind the
// program's back, during a drag too. Left and Top then follow the window as it really
// stands, so that the info window hangs from there and a drag, whose mouse positions are
// relative to the real window, keeps the grabbed point under the pointer. Where the
// window stands on the pixel last asked for, they read as set, fraction of a pixel and
// all. The window manager answers each move in turn, so an answer that names a place we
// sent the window to only tells how far it has got: Left and Top stay where it is going.
// On a scaled desktop the window manager may put a window between two logical pixels:
// Left and Top then say so in twips, and the toolkit's rounded word of the same place that
// follows the window system's is no news.
void Window::Impl::TakePosition(QPointF logical, bool spontaneous)
{
    if (!spontaneous)
        return;  // the toolkit's echo of our own move: no news of where the window is
    const QPoint at = logical.toPoint();  // as the toolkit rounds it
    const QPoint before = stands, beforeAsked(Px(left), Px(top_));
    if (at == before && beforeAsked == before && unanswered.empty())
        return;
    stands = at;
    const auto echo = std::find(unanswered.begin(), unanswered.end(), at);
    if (echo != unanswered.end()) {
        unanswered.erase(unanswered.begin(), echo + 1);
    } else {
        // A place of the window manager's own choosing: whatever we sent before is spent.
        unanswered.clear();
        left = at.x() == Px(askedLeft) ? askedLeft : float(logical.x() * kTwipsPerPixel);
        top_ = at.y() == Px(askedTop) ? askedTop : float(logical.y() * kTwipsPerPixel);
    }
    if (stands != before || QPoint(Px(left), Px(top_)) != beforeAsked)
        owner.OnMovedByDesktop();
}

// A window manager that leaves a window where it stands when asked to move it further
// out (at the edge of the work area) may say nothing of it. A press of the mouse, whose
// window and screen positions the server gives together, tells where the window stands,
// so that the drag it starts keeps the grabbed point under the pointer.
void Window::Impl::TakePositionUnderPointer(QPointF local, QPointF global)
{
    if (design.titleBar)
        return;  // the window manager's frame lies between the screen and the client area
    const QPointF origin = global - local - QPointF(client->pos());
    TakePosition(QPointF(QPoint(int(std::lround(origin.x())), int(std::lround(origin.y())))), true);
}

void Window::Impl::SetTopmost(bool on)
{
    topmost = on;
    if (top->isVisible() && x11::Available())
        x11::ChangeState(std::uint32_t(top->winId()), x11::State::Above, on);
    if (!on && top->isVisible())
        ComeForward();
}

// Some window managers (metacity) keep a program from pushing itself in front of the
// window that has the focus without a fresh click of the user's; they let a tray or a
// pager do it for the user, with the time of the click that asked for it.
void Window::Impl::ComeForward()
{
    top->raise();
    if (x11::Available() && x11::LastUserTime() != 0)
        x11::ActivateForUser(std::uint32_t(top->winId()), x11::LastUserTime());
}

void Window::Impl::BringToFront()
{
    if (!top->isVisible())
        return;
    top->raise();
    top->activateWindow();
}

Window::Window(const WindowDesign& design) : m_impl(std::make_unique<Impl>(*this, design))
{
    Registry().push_back(this);
    m_impl->handle = std::uint32_t(Registry().size());
}

Window::~Window()
{
    Registry()[m_impl->handle - 1] = nullptr;
}

float Window::Left() const { return m_impl->left; }
float Window::Top() const { return m_impl->top_; }
float Window::Width() const { return float(m_impl->OuterWidthPixels() * kTwipsPerPixel); }
// The outer height as the window stands, in whole pixels: a design height between two
// pixels would otherwise leave a gap or an overlap where the info window hangs on.
float Window::Height() const { return float(m_impl->OuterHeightPixels() * kTwipsPerPixel); }
float Window::ScaleWidth() const { return m_impl->surface->ScaleWidth(); }
float Window::ScaleHeight() const { return m_impl->surface->ScaleHeight(); }

ScreenArea Window::Footprint() const
{
    const Impl& w = *m_impl;
    const float width = Width(), height = Height();
    if (w.stands == QPoint(Px(w.left), Px(w.top_)))
        return {w.left, w.top_, width, height};
    const float x = float(w.stands.x() * kTwipsPerPixel), y = float(w.stands.y() * kTwipsPerPixel);
    const float left = std::min(w.left, x), top = std::min(w.top_, y);
    return {left, top, std::max(w.left, x) + width - left, std::max(w.top_, y) + height - top};
}

void Window::Move(float left, float top)
{
    Impl& w = *m_impl;
    w.left = w.askedLeft = left;
    w.top_ = w.askedTop = top;
    const QPoint to(Px(left), Px(top));
    if (!w.MovesAnswered()) {
        w.stands = to;
    } else if (to != w.top->pos()) {
        // A window manager that never answers must not make the list grow without end.
        constexpr std::size_t kKept = 64;
        if (w.unanswered.size() == kKept)
            w.unanswered.erase(w.unanswered.begin());
        w.unanswered.push_back(to);
    }
    w.top->move(to);
}

void Window::Locate()
{
    Impl& w = *m_impl;
    if (!w.MovesAnswered() || x11::ServerLost())
        return;
    if (const std::optional<x11::Area> at = x11::Placement(std::uint32_t(w.top->winId()))) {
        w.unanswered.clear();
        w.TakePosition(device::ToLogical(QPoint(at->x, at->y)), true);
    }
}

void Window::SetHeight(float outerHeight)
{
    Impl& w = *m_impl;
    const int outer = Px(outerHeight);
    const int clientHeight = std::max(1, outer - 2 * w.frame);
    const int clientWidth = w.client->width();
    device::FixSize(*w.top, QSize(w.top->width(), outer));
    w.client->resize(clientWidth, clientHeight);
    w.surface->impl().Resize(clientWidth, clientHeight);
}

bool Window::Visible() const { return m_impl->top->isVisible(); }

void Window::SetVisible(bool visible)
{
    Impl& w = *m_impl;
    if (visible == w.top->isVisible())
        return;
    if (!visible) {
        w.top->hide();
        // Nothing drawn on a hidden window can be seen: its timers sleep until it is shown.
        for (TickSource* timer : w.timers)
            timer->Hold();
        return;
    }
    // The drawing of the latest mark is made before the window shows, never a stale one.
    for (TickSource* timer : w.timers)
        timer->Release();
    if (x11::Available()) {
        // The window manager forgets a withdrawn window's states, so they go with every map.
        std::vector<x11::State> states = {x11::State::SkipTaskbar, x11::State::SkipPager};
        if (w.design.everyWorkspace) {
            states.push_back(x11::State::Sticky);
            x11::SetOnAllDesktops(std::uint32_t(w.top->winId()));
        }
        x11::SetInitialStates(std::uint32_t(w.top->winId()), states);
        x11::SetUtilityType(std::uint32_t(w.top->winId()));
        if (!w.design.name.empty())
            x11::SetRole(std::uint32_t(w.top->winId()), w.design.name);
        if (w.design.titleBar)
            x11::SetOwnFrameMoveAndClose(std::uint32_t(w.top->winId()));
        // Its native window is made by now, and its size told the window manager whole.
        device::FixSize(*w.top, w.top->minimumSize());
    }
    w.stands = QPoint(Px(w.left), Px(w.top_));
    w.unanswered.clear();
    w.top->move(w.stands);
    w.top->show();
    // The band is asked for once the window is mapped: a window manager may take an
    // initial always-on-top state as one the window can never leave again (icewm does).
    if (w.topmost && x11::Available())
        x11::ChangeState(std::uint32_t(w.top->winId()), x11::State::Above, true);
}

const std::string& Window::Caption() const { return m_impl->design.caption; }

void Window::SetCaption(const std::string& caption)
{
    if (caption == m_impl->design.caption)
        return;
    m_impl->design.caption = caption;
    m_impl->top->setWindowTitle(QString::fromStdString(caption));
}

void Window::SetFocus()
{
    if (!m_impl->top->isVisible())
        return;
    m_impl->top->activateWindow();
    m_impl->client->setFocus();
}

void Window::SetIcon(const Picture& icon) { m_impl->top->setWindowIcon(icon.impl().icon); }

std::uint32_t Window::hWnd() const { return m_impl->handle; }

Surface& Window::surface() { return *m_impl->surface; }
const Surface& Window::surface() const { return *m_impl->surface; }

void Window::OnMouseDown(int, int, float, float) {}
void Window::OnMouseMove(int, int, float, float) {}
void Window::OnMouseUp(int, int, float, float) {}
void Window::OnDblClick() {}
void Window::OnMovedByDesktop() {}
void Window::OnEndRequested()
{
    // Closing the only window of a program without an unload of its own ends it.
    if (IsStartWindow(this))
        End();
}
void Window::OnCloseRequested() { OnEndRequested(); }
void Window::OnMenuKey() {}

Window* WindowFromHandle(std::uint32_t hWnd)
{
    auto& windows = Registry();
    return hWnd >= 1 && hWnd <= windows.size() ? windows[hWnd - 1] : nullptr;
}

}  // namespace platform
