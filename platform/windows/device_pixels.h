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

namespace platform::device {

// A device pixel's place in logical pixels, exactly: fractions where a logical pixel
// spans more than one device pixel.
QPointF ToLogical(QPoint devicePixels);
// The logical pixels a rectangle of device pixels touches.
QRect ToLogical(const QRect& devicePixels);
// A logical place in device pixels, rounded as the toolkit rounds a window's place.
QPoint ToDevice(QPointF logicalPixels);

}  // namespace platform::device
