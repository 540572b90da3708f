// Internal: the mouse seams' one way of delivering a synthetic pointer event.
#pragma once
#include <QPoint>

#include "platform/seams/seams.h"

class QWidget;

namespace platform::seams {

// Delivers a press, move or release at a point of area (its own coordinates; global is the
// same point on the screen) to the widget under it, as the toolkit would: the widget that
// took the press gets the moves and the release, as a real pointer grab gives it.
void DeliverMouse(QWidget* area, QPoint at, QPoint global, MouseAction action, int button);

}  // namespace platform::seams
