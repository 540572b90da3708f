/*
 * Paints a window's surplus over its design size as up to two rectangles.
 */
#include "platform/windows/added_room.h"

#include <QColor>
#include <QPainter>

#include <algorithm>

namespace platform {

void FillAddedRoom(QPainter& p, QSize whole, QSize design, const QColor& colour)
{
    if (whole.width() > design.width())
        p.fillRect(design.width(), 0, whole.width() - design.width(), whole.height(), colour);
    // For whole 120x100 and design 100x80, the right strip took 20x100, corner included, leaving
    // 100x20 here.
    if (whole.height() > design.height())
        p.fillRect(0, design.height(), std::min(design.width(), whole.width()), whole.height() - design.height(),
                   colour);
}

}  // namespace platform
