// The mouse seam: synthetic pointer events through the toolkit's own delivery.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <cmath>

#include "platform/seams.h"
#include "platform/units_impl.h"
#include "platform/types.h"
#include "platform/window.h"
#include "platform/window_impl.h"

namespace platform::seams {
namespace {

// A number that is none of the three constants gives NoButton, which lets a move be sent with
// nothing held.
Qt::MouseButton QtButton(int button)
{
    switch (button) {
    case kLeftButton: return Qt::LeftButton;
    case kRightButton: return Qt::RightButton;
    case kMiddleButton: return Qt::MiddleButton;
    default: return Qt::NoButton;
    }
}

// The widget that took the last press gets everything until the release, as a real
// pointer grab gives it.
QPointer<QWidget>& Grabber()
{
    // A QPointer turns null when its widget is destroyed, so a widget deleted during a press is
    // not sent the events that follow.
    static QPointer<QWidget> grabber;
    return grabber;
}

}  // namespace

void SendMouse(platform::Window& window, MouseAction action, int button, float x, float y)
{
    Window::Impl& w = window.impl();
    const QPoint local(Px(x), Px(y));
    const QPoint global(Px(w.left) + w.frame + local.x(), Px(w.top_) + w.frame + local.y());

    // A press looks for its target afresh even if a grab is left over. Moves and releases do so
    // only when there is no grab.
    QWidget* target = Grabber();
    if (action == MouseAction::Press || !target) {
        target = w.client->childAt(local);
        if (!target)
            target = w.client;
    }
    const QPoint at = target == w.client ? local : target->mapFrom(w.client, local);

    const Qt::MouseButton qtButton = action == MouseAction::Move ? Qt::NoButton : QtButton(button);
    // Qt's held buttons describe the state after the event, so a release reports none. A move has
    // no button of its own but carries the held one, which makes it a drag.
    const Qt::MouseButtons held = action == MouseAction::Release ? Qt::NoButton : Qt::MouseButtons(QtButton(button));
    const QEvent::Type type = action == MouseAction::Press  ? QEvent::MouseButtonPress
                              : action == MouseAction::Move ? QEvent::MouseMove
                                                            : QEvent::MouseButtonRelease;
    // Set before the event is sent, so that the grab already holds while the press handler runs.
    if (action == MouseAction::Press)
        Grabber() = target;
    QMouseEvent event(type, QPointF(at), QPointF(global), qtButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    if (action == MouseAction::Release)
        Grabber() = nullptr;
}

}  // namespace platform::seams
