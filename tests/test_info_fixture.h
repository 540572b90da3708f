// An info window under a clock window, with the clock and the memory status fixed,
// and ways to read what its surface shows.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "info/form2.h"
#include "platform/app.h"
#include "platform/fonts.h"
#include "platform/seams/seams.h"
#include "platform/types.h"
#include "test_eventually.h"

namespace tokibako::testing {

using platform::Colour;
using platform::RGB;

constexpr Colour kRed = RGB(255, 0, 0);
constexpr Colour kBlue = RGB(0, 0, 255);
constexpr Colour kBlack = RGB(0, 0, 0);
constexpr Colour kWhite = RGB(255, 255, 255);
constexpr Colour kYellow = RGB(255, 255, 0);

// A rectangle of pixels, the far edges excluded.
struct PixelBox {
    // The width is x1 - x0 and the height y1 - y0, so boxes that share an edge share no pixel.
    int x0, y0, x1, y1;
};

// The pixels of a surface, read once.
struct Snapshot {
    int width = 0, height = 0;
    std::vector<Colour> pixels;
    // Pixels lie row by row from the top. Nothing checks the range: x equal to width reads the
    // first pixel of the next row, so callers keep to the box of the snapshot.
    Colour At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    // Compares the sizes as well as the pixels, so two crops match only when they have the same
    // shape.
    bool operator==(const Snapshot&) const = default;
};

inline Snapshot Take(const platform::Surface& s)
{
    Snapshot shot;
    // The scale sizes are in twips: 1770 x 1365 at 15 twips to the pixel gives 118 x 91.
    shot.width = int(s.ScaleWidth()) / platform::kTwipsPerPixel;
    shot.height = int(s.ScaleHeight()) / platform::kTwipsPerPixel;
    // Rows outside, columns inside: At() relies on this order.
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.pixels.push_back(s.PixelAt(x, y));
    return shot;
}

inline int CountPixels(const Snapshot& shot, Colour colour, PixelBox box)
{
    int n = 0;
    // Clamped to the snapshot, so a box that reaches past an edge counts just the part inside; an
    // empty or inverted box counts 0.
    for (int y = std::max(0, box.y0); y < std::min(shot.height, box.y1); ++y)
        for (int x = std::max(0, box.x0); x < std::min(shot.width, box.x1); ++x)
            n += shot.At(x, y) == colour;
    return n;
}

inline PixelBox Everywhere(const Snapshot& shot)
{
    return PixelBox{0, 0, shot.width, shot.height};
}

// The smallest box holding every pixel of the colour; all zero when there is none.
inline PixelBox BoundsOf(const Snapshot& shot, Colour colour, PixelBox within)
{
    // Starts inside out, so that the first match sets all four edges. The box is not clamped here,
    // so it must lie within the snapshot.
    PixelBox b{within.x1, within.y1, within.x0, within.y0};
    bool any = false;
    for (int y = within.y0; y < within.y1; ++y)
        for (int x = within.x0; x < within.x1; ++x)
            if (shot.At(x, y) == colour) {
                any = true;
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                // One past the pixel, as the far edges are excluded: a single match at (5, 7)
                // gives {5, 7, 6, 8}.
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    return any ? b : PixelBox{0, 0, 0, 0};
}

class InfoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Time and memory are fixed before the clock window is made, so whatever it reads while
        // being built is already the test's.
        platform::seams::SetNow(platform::DateTime{2000, 1, 15, 12, 0, 0, 0});
        platform::MEMORYSTATUS status;
        status.dwMemoryLoad = 40;
        status.dwTotalPhys = 128ull << 20;
        status.dwAvailPhys = 44ull << 20;
        platform::seams::SetMemoryStatus(status);
        clock = std::make_unique<Form1>();
        // The pages by themselves, without the title behind them.
        clock->menuBack.SetChecked(false);
    }

    void TearDown() override
    {
        // The windows go while the fixed values still hold; these are then cleared, since they
        // live outside the fixture and would reach the next test.
        clock.reset();
        platform::seams::SetNow(std::nullopt);
        platform::seams::SetMemoryStatus(std::nullopt);
    }

    Form2& info() { return clock->form2(); }
    Snapshot Shot() { return Take(info().surface()); }

    // Draws nothing itself: a page shows the new day once it is next drawn.
    void SetToday(int year, int month, int day)
    {
        platform::seams::SetNow(platform::DateTime{year, month, day, 12, 0, 0, 0});
    }

    // The info window's page counter, and what the given text would look like there.
    static PixelBox CounterBox() { return PixelBox{100, 80, 118, 91}; }
    Snapshot CounterAsItShouldRead(const std::string& text)
    {
        // A blank surface of the window's inner size and back colour, so the crop can be compared
        // pixel for pixel. The text starts at 1530 / 15 = 102 and 1200 / 15 = 80, inside
        // CounterBox().
        platform::Surface expected(118, 91, info().surface().BackColor());
        expected.SetFontName(platform::kGothic);
        expected.SetFontSize(8);
        expected.SetCurrentX(1530);
        expected.SetCurrentY(1200);
        expected.Print(text);
        return Crop(Take(expected), CounterBox());
    }
    static Snapshot Crop(const Snapshot& shot, PixelBox box)
    {
        Snapshot part;
        part.width = box.x1 - box.x0;
        part.height = box.y1 - box.y0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
                part.pixels.push_back(shot.At(x, y));
        return part;
    }
    Snapshot Counter() { return Crop(Shot(), CounterBox()); }

    // Owns the info window too, so a reference from info() ends with it.
    std::unique_ptr<Form1> clock;
};

}  // namespace tokibako::testing
