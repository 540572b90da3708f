/*
 * Reports screens and window areas in twips, worked out from whole-pixel rectangles.
 */
#include "platform/screens.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/seams.h"
#include "platform/types.h"
#include "platform/units_impl.h"

namespace platform {
namespace {
ScreenArea InTwips(int x, int y, int width, int height)
{
    const float t = float(kTwipsPerPixel);
    return {float(x) * t, float(y) * t, float(width) * t, float(height) * t};
}
}  // namespace

std::vector<ScreenArea> Screens()
{
    std::vector<ScreenArea> areas;
    // Screens fixed by a test replace the toolkit's list altogether: a fixed list with no entries
    // gives no screens.
    if (const auto& fixed = seams::detail::Screens()) {
        for (const seams::ScreenRect& r : *fixed)
            areas.push_back(InTwips(r.x, r.y, r.width, r.height));
        return areas;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        areas.push_back(InTwips(r.x(), r.y(), r.width(), r.height()));
    }
    return areas;
}

ScreenArea Occupied(float left, float top, float width, float height)
{
    // Position and size are rounded separately, so the right edge is the rounded left plus the
    // rounded width, not the rounded sum.
    return InTwips(Px(left), Px(top), Px(width), Px(height));
}

}  // namespace platform
