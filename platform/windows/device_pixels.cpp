#include "platform/windows/device_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <limits>

namespace platform::device {
namespace {

// A screen as the toolkit scales it: its top-left corner is the same place in both
// units, and from there each logical pixel is `factor` device pixels.
struct Scale {
    QPoint origin;
    qreal factor = 1;
    QRect logical, device;
};

Scale ScaleOf(const QScreen& screen)
{
    const QRect logical = screen.geometry();
    const qreal factor = screen.devicePixelRatio();
    const QSize size(int(std::lround(logical.width() * factor)), int(std::lround(logical.height() * factor)));
    return {logical.topLeft(), factor, logical, QRect(logical.topLeft(), size)};
}

qreal Distance(const QRect& r, QPointF p)
{
    const qreal dx = std::max({qreal(0), r.left() - p.x(), p.x() - (r.right() + 1)});
    const qreal dy = std::max({qreal(0), r.top() - p.y(), p.y() - (r.bottom() + 1)});
    return dx * dx + dy * dy;
}

// The screen that holds the place (device pixels or logical ones), or the nearest; unscaled
// without any.
template <class Area>
Scale Nearest(QPointF p, Area area)
{
    Scale best;
    qreal bestDistance = std::numeric_limits<qreal>::infinity();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const Scale s = ScaleOf(*screen);
        const qreal d = Distance(area(s), p);
        if (d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

QPointF ToLogical(QPoint devicePixels)
{
    const Scale s = Nearest(QPointF(devicePixels), [](const Scale& s) { return s.device; });
    // In fractions, not whole pixels: a point that a panel names may be as far off as
    // 2147483647, which leaves no room to subtract from.
    return QPointF(s.origin) + (QPointF(devicePixels) - QPointF(s.origin)) / s.factor;
}

QRect ToLogical(const QRect& devicePixels)
{
    if (devicePixels.isEmpty())
        return {};
    const QPointF from = ToLogical(devicePixels.topLeft());
    const QPointF to = ToLogical(devicePixels.bottomRight() + QPoint(1, 1));
    const QPoint first(int(std::floor(from.x())), int(std::floor(from.y())));
    const QPoint end(int(std::ceil(to.x())), int(std::ceil(to.y())));
    return QRect(first, end - QPoint(1, 1));
}

QPoint ToDevice(QPointF logicalPixels)
{
    const Scale s = Nearest(logicalPixels, [](const Scale& s) { return s.logical; });
    return (QPointF(s.origin) + (logicalPixels - QPointF(s.origin)) * s.factor).toPoint();
}

void FixSize(QWidget& window, QSize logical)
{
    window.setFixedSize(logical);
    window.setBaseSize(logical);
    // The toolkit hands a widget's base size on to its native window as it changes, but not
    // as the native window is made: there it is given again.
    if (QWindow* native = window.windowHandle())
        native->setBaseSize(logical);
}

}  // namespace platform::device
