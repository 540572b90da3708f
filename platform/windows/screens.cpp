/*
 * Gives the screens and their free parts in twips, and finds the free part that suits a given
 * rectangle. Known() builds a fresh list in pixels on each call, from the seams' fixed screens if
 * there are any, or else from the toolkit. The public functions work on that list in whole pixels
 * and turn to twips only in the result, through InTwips.
 */
#include "platform/screens.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstddef>

#include "platform/seams/seams.h"
#include "platform/types.h"
#include "platform/draw/units_impl.h"
#include "platform/windows/device_pixels.h"
#include "platform/windows/x11.h"

namespace platform {
namespace {
ScreenArea InTwips(int x, int y, int width, int height)
{
    const float t = float(kTwipsPerPixel);
    return {float(x) * t, float(y) * t, float(width) * t, float(height) * t};
}

ScreenArea InTwips(const QRect& r) { return InTwips(r.x(), r.y(), r.width(), r.height()); }

struct Screen {
    QRect whole, free;  // pixels
};

// A window manager that names no work area leaves the toolkit's free part of a screen
// the whole screen: the strips the docks reserve come off it here.
QRect LessReservedStrips(const QRect& screen)
{
    if (!x11::Available())
        return screen;
    // QRect::right() is left + width - 1, so the 1 makes right and bottom exclusive: a screen 1920
    // wide at 0 gives 1920, not 1919.
    int left = screen.left(), top = screen.top(), right = screen.right() + 1, bottom = screen.bottom() + 1;
    for (const x11::Reserved& strip : x11::ReservedStrips()) {
        // The strips are the X server's device pixels; the screens the toolkit's logical ones.
        const QRect r = device::ToLogical(QRect(strip.area.x, strip.area.y, strip.area.width, strip.area.height));
        if (!r.intersects(screen))
            continue;
        switch (strip.edge) {
        // The furthest edge wins, so strips on one side don't add up: left strips 48 and 30 wide
        // at 0 give left = 48.
        case x11::Reserved::Edge::Left: left = std::max(left, r.right() + 1); break;
        case x11::Reserved::Edge::Right: right = std::min(right, r.left()); break;
        case x11::Reserved::Edge::Top: top = std::max(top, r.bottom() + 1); break;
        case x11::Reserved::Edge::Bottom: bottom = std::min(bottom, r.top()); break;
        }
    }
    // Strips that would leave nothing are disregarded altogether, so the result isn't empty.
    return right > left && bottom > top ? QRect(left, top, right - left, bottom - top) : screen;
}

std::vector<Screen> Known()
{
    std::vector<Screen> known;
    if (const auto& fixed = seams::detail::Screens()) {
        const auto& free = seams::detail::WorkAreas();
        for (std::size_t i = 0; i < fixed->size(); ++i) {
            const seams::ScreenRect& s = (*fixed)[i];
            // Screens beyond the end of the work area list count as wholly free.
            const seams::ScreenRect& f = free && i < free->size() ? (*free)[i] : s;
            known.push_back({QRect(s.x, s.y, s.width, s.height), QRect(f.x, f.y, f.width, f.height)});
        }
        return known;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect whole = screen->geometry(), free = screen->availableGeometry();
        known.push_back({whole, free == whole ? LessReservedStrips(whole) : free});
    }
    return known;
}

// How far apart two ranges lie; 0 when they meet.
int Gap(int a0, int a1, int b0, int b1) { return std::max({0, b0 - a1, a0 - b1}); }

}  // namespace

std::vector<ScreenArea> Screens()
{
    std::vector<ScreenArea> areas;
    for (const Screen& s : Known())
        areas.push_back(InTwips(s.whole));
    return areas;
}

std::vector<ScreenArea> WorkAreas()
{
    std::vector<ScreenArea> areas;
    for (const Screen& s : Known())
        areas.push_back(InTwips(s.free));
    return areas;
}

// Px yields whole pixels, so the result is the pixel place in twips, which may differ slightly
// from what was passed.
ScreenArea Occupied(float left, float top, float width, float height)
{
    return InTwips(Px(left), Px(top), Px(width), Px(height));
}

ScreenArea WorkArea(const ScreenArea& around)
{
    const std::vector<Screen> known = Known();
    // At least one pixel each way, as an empty QRect would cover no screen, even one it lies on.
    const QRect area(Px(around.left), Px(around.top), std::max(1, Px(around.width)), std::max(1, Px(around.height)));
    const Screen* best = nullptr;
    long long bestCover = 0, bestGap = 0;
    for (const Screen& s : known) {
        const QRect common = s.whole & area;
        const long long cover = common.isEmpty() ? 0 : (long long)common.width() * common.height();
        const long long dx = Gap(area.left(), area.right(), s.whole.left(), s.whole.right());
        const long long dy = Gap(area.top(), area.bottom(), s.whole.top(), s.whole.bottom());
        const long long gap = dx * dx + dy * dy;
        // The largest cover wins; distance counts only while no screen is touched. An area from x
        // = 2000 lies 81 from a screen ending at 1919. On a tie the earlier screen stays.
        if (!best || cover > bestCover || (cover == 0 && bestCover == 0 && gap < bestGap)) {
            best = &s;
            bestCover = cover;
            bestGap = gap;
        }
    }
    // With no screens known, the caller's own rectangle comes back unchanged.
    return best ? InTwips(best->free) : around;
}

}  // namespace platform
