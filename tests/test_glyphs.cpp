// The readouts' glyphs as the real fonts draw them: every character a reader must tell
// apart looks different from every other, and the ones with a hole keep it open.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace {

using platform::RGB;

constexpr int kWidth = 16;
constexpr int kHeight = 18;

// Where a glyph's ink lies: one cell printed at (2, 2) pixels on white.
using Bitmap = std::array<bool, kWidth * kHeight>;

struct Style {
    const char* name;
    const char* font;
    float points;
    bool bold;
};

std::ostream& operator<<(std::ostream& os, const Style& style)
{
    return os << style.name;
}

Bitmap Render(const Style& style, const std::string& text)
{
    platform::Surface s(kWidth, kHeight, RGB(255, 255, 255));
    s.SetFontName(style.font);
    s.SetFontSize(style.points);
    s.SetFontBold(style.bold);
    s.SetForeColor(RGB(0, 0, 0));
    s.SetCurrentX(2 * 15);
    s.SetCurrentY(2 * 15);
    s.Print(text);
    Bitmap ink{};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const platform::Colour c = s.PixelAt(x, y);
            // Smoothed edges count as ink from half-way dark.
            ink[y * kWidth + x] = platform::RedOf(c) + platform::GreenOf(c) + platform::BlueOf(c) < 3 * 128;
        }
    return ink;
}

int Difference(const Bitmap& a, const Bitmap& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// Background pixels that no path of background pixels (left, right, up, down) joins to
// the border: the inside of a closed loop of ink.
int EnclosedBackground(const Bitmap& ink)
{
    std::array<bool, kWidth * kHeight> outside{};
    std::vector<int> todo;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) && !ink[y * kWidth + x]) {
                outside[y * kWidth + x] = true;
                todo.push_back(y * kWidth + x);
            }
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int x = i % kWidth, y = i / kWidth;
        for (const int j : {x > 0 ? i - 1 : -1, x < kWidth - 1 ? i + 1 : -1, y > 0 ? i - kWidth : -1,
                            y < kHeight - 1 ? i + kWidth : -1})
            if (j >= 0 && !ink[j] && !outside[j]) {
                outside[j] = true;
                todo.push_back(j);
            }
    }
    int enclosed = 0;
    for (std::size_t i = 0; i < ink.size(); ++i)
        enclosed += !ink[i] && !outside[i];
    return enclosed;
}

std::string Picture(const Bitmap& ink)
{
    std::string out;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            out += ink[y * kWidth + x] ? '#' : '.';
        out += '\n';
    }
    return out;
}

// The digits and the letters of the readouts, with the N that a smeared M is read as.
const char* const kGlyphs[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "@", "W", "M", "D", "A", "P", "N"};
const char* const kWithCounters[] = {"0", "6", "8", "9", "@"};

class ReadoutGlyphs : public ::testing::TestWithParam<Style> {};

TEST_P(ReadoutGlyphs, EveryPairDiffersInAtLeastSixPixels)
{
    std::vector<Bitmap> bitmaps;
    for (const char* glyph : kGlyphs)
        bitmaps.push_back(Render(GetParam(), glyph));
    int least = kWidth * kHeight;
    for (std::size_t a = 0; a < bitmaps.size(); ++a)
        for (std::size_t b = a + 1; b < bitmaps.size(); ++b) {
            const int d = Difference(bitmaps[a], bitmaps[b]);
            least = std::min(least, d);
            EXPECT_GE(d, 6) << '"' << kGlyphs[a] << "\" and \"" << kGlyphs[b] << "\" differ in " << d
                            << " pixels\n"
                            << Picture(bitmaps[a]) << '\n'
                            << Picture(bitmaps[b]);
        }
    RecordProperty("least_difference", least);
}

TEST_P(ReadoutGlyphs, CountersStayOpen)
{
    for (const char* glyph : kWithCounters) {
        const Bitmap ink = Render(GetParam(), glyph);
        const int enclosed = EnclosedBackground(ink);
        RecordProperty(std::string("enclosed_") + glyph, enclosed);
        EXPECT_GE(enclosed, 1) << '"' << glyph << "\" is filled in\n" << Picture(ink);
    }
}

// The readouts on the face: 9 points, bold.
INSTANTIATE_TEST_SUITE_P(Fonts, ReadoutGlyphs,
                         ::testing::Values(Style{"face", "ＭＳ ゴシック", 9, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The checks themselves, on bitmaps drawn by hand: a ring is enclosed, a broken ring is
// not, and one flipped pixel counts once.
TEST(GlyphMeasures, ARingEnclosesItsInsideAndABrokenRingDoesNot)
{
    Bitmap ring{};
    for (int y = 3; y <= 7; ++y)
        for (int x = 3; x <= 7; ++x)
            ring[y * kWidth + x] = x == 3 || x == 7 || y == 3 || y == 7;
    EXPECT_EQ(EnclosedBackground(ring), 9);
    Bitmap broken = ring;
    broken[3 * kWidth + 5] = false;
    EXPECT_EQ(EnclosedBackground(broken), 0);
    EXPECT_EQ(Difference(ring, broken), 1);
    Bitmap diagonal = ring;  // a gap at a corner leaks only diagonally: still closed
    diagonal[3 * kWidth + 3] = false;
    EXPECT_EQ(EnclosedBackground(diagonal), 9);
}

}  // namespace

namespace {

// The monospaced font keeps a 6-pixel cell per half-width character in every size and
// weight the windows use, so the face's lines and the info window's columns keep their places.
struct Cell {
    const char* name;
    float points;
    bool bold;
};

std::ostream& operator<<(std::ostream& os, const Cell& cell)
{
    return os << cell.name;
}

class MonospacedCell : public ::testing::TestWithParam<Cell> {};

TEST_P(MonospacedCell, IsSixPixelsPerHalfWidthCharacter)
{
    platform::Surface s(8, 8, RGB(255, 255, 255));
    s.SetFontName("ＭＳ ゴシック");
    s.SetFontSize(GetParam().points);
    s.SetFontBold(GetParam().bold);
    for (const char* text : {"0", "W", "@", ":", "D 2000/12/03(Sun)"})
        EXPECT_EQ(s.TextWidth(text), 6 * 15.0f * float(std::string(text).size())) << text;
}

INSTANTIATE_TEST_SUITE_P(Sizes, MonospacedCell,
                         ::testing::Values(Cell{"readouts", 9, true}, Cell{"caption", 8.25f, true},
                                           Cell{"info", 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
