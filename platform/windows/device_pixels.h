// Internal: the X server's device pixels and the toolkit's logical ones. On a scaled
// desktop (QT_SCALE_FACTOR, or Xft.dpi above 96) a logical pixel covers several device
// pixels; the program's twips are 15 to a logical pixel at every scale, as its windows
// and its face are laid out in them. What X11 says or is told (where a window stands,
// the strips that docks keep, where a move begins) is in device pixels, and crosses into
// logical ones here.
#pragma once
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform::device {

// A device pixel's place in logical pixels, exactly: fractions where a logical pixel
// spans more than one device pixel.
QPointF ToLogical(QPoint devicePixels);
// The logical pixels a rectangle of device pixels touches.
QRect ToLogical(const QRect& devicePixels);
// A logical place in device pixels, rounded as the toolkit rounds a window's place.
QPoint ToDevice(QPointF logicalPixels);

// Gives a top-level window one size, in logical pixels, that the window manager is to
// keep. On a scaled desktop the toolkit tells the window manager to size the window in
// steps of the device pixels a logical pixel rounds to (2 at a scale of 1.5), counted
// from a base size of -2 unless the window names one; a window manager that keeps to the
// steps (icewm) then makes a window of an odd number of device pixels (the clock's 129
// at 1.5) one pixel shorter, and the info window hangs a pixel below it. Counted from
// the window's own size, that size is a whole number of steps. Given again once the
// window's native window is made, before it is shown.
void FixSize(QWidget& window, QSize logical);

}  // namespace platform::device
