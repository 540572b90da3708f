// The mouse seam: synthetic pointer events through the toolkit's own delivery.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <cmath>

#include "platform/seams/seams.h"
#include "platform/seams/mouse_impl.h"
#include "platform/draw/units_impl.h"
#include "platform/types.h"
#include "platform/window.h"
#include "platform/windows/window_impl.h"

namespace platform::seams {
namespace {

Qt::MouseButton QtButton(int button)
{
    switch (button) {
    case kLeftButton: return Qt::LeftButton;
    case kRightButton: return Qt::RightButton;
    case kMiddleButton: return Qt::MiddleButton;
    default: return Qt::NoButton;
    }
}

}  // namespace

void DeliverMouse(QWidget* area, QPoint at, QPoint global, MouseAction action, int button)
{
    // Holds the widget that took the press, across calls and for all windows. It becomes null by
    // itself if that widget is destroyed, and the next event then goes to whatever lies under the
    // point.
    static QPointer<QWidget> grabber;
    QWidget* target = grabber;
    if (action == MouseAction::Press || !target) {
        target = area->childAt(at);
        if (!target)
            target = area;
    }
    // mapFrom needs area to be an ancestor of the target, so the moves and the release have to be
    // given the same area as their press.
    const QPoint local = target == area ? at : target->mapFrom(area, at);
    // Qt names no causing button for a move but lists the held ones; a release names its button,
    // which no longer counts as held.
    const Qt::MouseButton qtButton = action == MouseAction::Move ? Qt::NoButton : QtButton(button);
    const Qt::MouseButtons held = action == MouseAction::Release ? Qt::NoButton : Qt::MouseButtons(QtButton(button));
    const QEvent::Type type = action == MouseAction::Press  ? QEvent::MouseButtonPress
                              : action == MouseAction::Move ? QEvent::MouseMove
                                                            : QEvent::MouseButtonRelease;
    // Set before delivery, so that a move sent from within the press handler already finds its
    // target; the release clears it only after delivery.
    if (action == MouseAction::Press)
        grabber = target;
    QMouseEvent event(type, QPointF(local), QPointF(global), qtButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    if (action == MouseAction::Release)
        grabber = nullptr;
}

void SendMouse(platform::Window& window, MouseAction action, int button, float x, float y)
{
    Window::Impl& w = window.impl();
    const QPoint local(Px(x), Px(y));
    // With the window at pixel 200, a frame of 4 and a local x of 10, the screen x is 214.
    const QPoint global(Px(w.left) + w.frame + local.x(), Px(w.top_) + w.frame + local.y());
    DeliverMouse(w.client, local, global, action, button);
}

}  // namespace platform::seams
