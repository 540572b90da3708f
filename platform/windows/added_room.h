// Internal: room that a window manager adds to a window beyond the size it asks for (a
// minimum size of its own, as sway gives floating windows). The window is drawn as
// designed from its top-left corner; the toolkit paints nothing of the rest, which would
// show whatever the screen held there before.
#pragma once
#include <QSize>

class QPainter;
class QColor;

namespace platform {

// Fills what lies outside the design's area, at the top left of the whole window, with the
// colour: the strip on the right and the one along the foot.
void FillAddedRoom(QPainter& p, QSize whole, QSize design, const QColor& colour);

}  // namespace platform
