// A surface drawn again after a clear updates only the glyphs and shapes that changed:
// the picture must still be exactly the one drawn afresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/seams/seams.h"
#include "platform/surface.h"

namespace {

using platform::RGB;

// The picture as data. The defaults are the face every case starts from, and a change alters
// fields of a copy. Places are in twips, 15 to the pixel.
struct Face {
    std::string time = "T 12:34:56";
    std::string uptime = "Win 01:02:03";
    float handX = 885, handY = 100;
    bool box = true;
    bool extraLine = false;
    std::string title = "Tokibako!!";
    std::string date = "D 2000/12/03(Sun)";
    std::string memory = "ﾒﾓﾘ 42%";
    float creatureX = 300;
};

// Both drawings go through here in the same order, so they can differ only by what the surface
// kept from before. Later prints fall over earlier ones: the creature lies under the title and the
// lines of text.
void Draw(platform::Surface& s, const Face& f)
{
    s.Cls();
    s.SetForeColor(RGB(127, 127, 127));
    s.SetFontName("Wingdings");
    s.SetFontSize(8);
    s.SetCurrentX(f.creatureX);
    s.SetCurrentY(300);
    s.Print("J");
    // The hand starts at the middle of the 118 x 80 surface: 885 / 15 = 59 and 600 / 15 = 40.
    s.SetCurrentX(885);
    s.SetCurrentY(600);
    s.Line(f.handX, f.handY);
    s.SetCurrentX(120);
    s.SetCurrentY(450);
    s.SetForeColor(RGB(255, 255, 255));
    s.SetFontName("ＭＳ Ｐゴシック");
    s.SetFontBold(true);
    s.SetFontItalic(true);
    s.SetFontSize(16);
    s.Print(f.title);
    s.SetForeColor(RGB(0, 0, 0));
    s.SetFontName("ＭＳ ゴシック");
    s.SetFontItalic(false);
    s.SetFontSize(9);
    // Not all lines start on a whole pixel: 150 is pixel 10, but 400 is 26.67. The last two are 8
    // pixels apart while 9 points are 12 pixels, so their rows overlap and updating one must not
    // harm the other.
    for (const auto& [y, text] : std::vector<std::pair<float, std::string>>{
             {150, f.time}, {400, f.date}, {650, "@ 524"}, {900, f.uptime}, {1020, f.memory}}) {
        // Only y is set, so each line starts at the x the print before it left.
        s.SetCurrentY(y);
        s.Print(text);
    }
    if (f.box)
        s.FilledBox(1500, 1000, 150, 150, RGB(255, 0, 0));
    // Two pixels below the memory line at 1020, so the added text overlaps glyphs that did not
    // change.
    if (f.extraLine) {
        s.SetCurrentY(1050);
        s.Print("ﾒﾓﾘ 42%");
    }
}

// Row by row at the logical scale. The bounds repeat the 118 x 80 of the surfaces compared below
// and must change with them.
std::vector<platform::Colour> Pixels(const platform::Surface& s)
{
    std::vector<platform::Colour> pixels;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 118; ++x)
            pixels.push_back(s.PixelAt(x, y));
    return pixels;
}

// A surface drawn once, shown, and drawn again after the change equals one drawn afresh,
// as it is read: at the logical scale, or at a scaled screen's resolution.
template <typename Picture, typename Draw, typename Change, typename Read>
void ExpectDrawnAgainAsAfresh(const char* what, Picture picture, Draw draw, const Change& change, Read read)
{
    // Same size and background for both, so any difference comes from the drawing. The picture is
    // passed by value, so the change never reaches the caller's table.
    platform::Surface again(118, 80, RGB(212, 208, 200)), afresh(118, 80, RGB(212, 208, 200));
    draw(again, picture);
    read(again);  // on screen before it is drawn again
    change(picture);
    draw(again, picture);
    // This surface never sees the picture before the change, so nothing old can be left on it.
    draw(afresh, picture);
    EXPECT_EQ(read(again), read(afresh)) << what;
}

// Without a reader the comparison is at the logical scale. The template parameter Draw hides the
// function of that name, so the argument is what gets called.
template <typename Picture, typename Draw, typename Change>
void ExpectDrawnAgainAsAfresh(const char* what, Picture picture, Draw draw, const Change& change)
{
    ExpectDrawnAgainAsAfresh(what, picture, draw, change, Pixels);
}

// The size comes from the scaled picture and not from constants: at 1.25, a width of 118 would be
// 147.5 pixels.
std::vector<platform::Colour> PixelsAt(platform::Surface& s, double scale)
{
    return platform::seams::ScaledPixels(s, scale).pixels;
}

TEST(SurfaceRedraw, AFaceBuiltAgainLooksExactlyLikeOneDrawnAfresh)
{
    // One table serves the logical scale and the three scaled ones. Each case starts from a new
    // Face, so the cases do not build on each other.
    const struct {
        const char* what;
        std::function<void(Face&)> change;
    } cases[] = {
        {"nothing changes", [](Face&) {}},
        {"a new second", [](Face& f) { f.time = "T 12:34:57"; }},
        {"a shorter line", [](Face& f) { f.uptime = "Win 1"; }},
        {"the hand moves", [](Face& f) { f.handX = 1400, f.handY = 300; }},
        {"a command less", [](Face& f) { f.box = false; }},
        {"a command more", [](Face& f) { f.extraLine = true; }},
        {"a digit in the middle", [](Face& f) { f.time = "T 12:44:56"; }},
        {"a new minute", [](Face& f) { f.time = "T 12:35:00"; }},
        {"the first and the last glyph", [](Face& f) { f.time = "X 12:34:50"; }},
        {"a new day", [](Face& f) { f.date = "D 2000/12/04(Mon)"; }},
        {"an italic glyph that leans on its neighbour", [](Face& f) { f.title = "Tokibako!?"; }},
        {"an italic line that grows", [](Face& f) { f.title = "Tokibako!!!!"; }},
        {"a half-width kana line that shrinks", [](Face& f) { f.memory = "ﾒﾓﾘ 7%"; }},
        {"a kana glyph replaced", [](Face& f) { f.memory = "ﾒﾓﾛ 42%"; }},
        {"a combining mark", [](Face& f) { f.memory = "ﾒﾓﾘ 42%\xcc\x81"; }},
        {"the creature steps", [](Face& f) { f.creatureX = 330; }},
        {"the creature steps onto the text", [](Face& f) { f.creatureX = 1200; }},
        {"everything at once", [](Face& f) {
             // Filled by position, so the values must follow the order of Face's fields; a field
             // added in the middle shifts those after it.
             f = Face{"T 1:00:00", "Win 99:59:59", 300, 1100, false, true, "Tokibako", "D 2001/1/1(Mon)", "ﾒﾓﾘ 100%", 0};
         }},
    };
    for (const auto& c : cases)
        ExpectDrawnAgainAsAfresh(c.what, Face{}, Draw, c.change);
    // On a scaled screen only the places that changed are drawn again, at its resolution.
    for (const double scale : {1.25, 1.5, 2.0})
        for (const auto& c : cases)
            ExpectDrawnAgainAsAfresh(c.what, Face{}, Draw, c.change,
                                     [scale](platform::Surface& s) { return PixelsAt(s, scale); });
}

// A line printed again with the same text, only elsewhere or in another colour (the
// creature's step), leaves nothing behind where it stood and shows whole where it stands.
TEST(SurfaceRedraw, ALineMovedOrRecolouredLooksExactlyLikeOneDrawnThere)
{
    struct Line {
        const char* font;
        float points;
        bool italic;
        std::string text;
        float x, y;
        platform::Colour colour;
    };
    // Sets every attribute before printing, so the second drawing takes over no font, style,
    // colour or place from the first.
    auto draw = [](platform::Surface& s, const Line& line) {
        s.Cls();
        s.SetFontName(line.font);
        s.SetFontSize(line.points);
        s.SetFontBold(true);
        s.SetFontItalic(line.italic);
        s.SetForeColor(line.colour);
        s.SetCurrentX(line.x);
        s.SetCurrentY(line.y);
        s.Print(line.text);
    };
    const Line creature{"Wingdings", 8, false, "J", 600, 450, RGB(127, 127, 127)};
    const Line title{"ＭＳ Ｐゴシック", 16, true, "Tokibako!!", 120, 300, RGB(255, 255, 255)};
    const Line time{"ＭＳ ゴシック", 9, false, "T 12:34:56", 120, 150, RGB(0, 0, 0)};
    // A step of 15 is one whole pixel. At x = -60 the line begins 4 pixels left of the surface, so
    // the old place must be cleared though the new one is partly or wholly outside.
    const struct {
        const char* what;
        Line before;
        std::function<void(Line&)> change;
    } cases[] = {
        {"the creature steps right", creature, [](Line& l) { l.x += 15; }},
        {"the creature steps up", creature, [](Line& l) { l.y -= 15; }},
        {"the creature steps far", creature, [](Line& l) { l.x = 1500, l.y = 900; }},
        {"the creature steps off the face", creature, [](Line& l) { l.x = -60; }},
        {"the creature in another colour", creature, [](Line& l) { l.colour = RGB(255, 0, 0); }},
        {"an italic line of a proportional font moves a pixel", title, [](Line& l) { l.x += 15; }},
        {"an italic line of a proportional font moves down", title, [](Line& l) { l.y += 45; }},
        {"a line moves and takes another colour", time, [](Line& l) { l.x += 30, l.colour = RGB(0, 0, 255); }},
    };
    for (const auto& c : cases)
        ExpectDrawnAgainAsAfresh(c.what, c.before, draw, c.change);
}

// The glyphs a surface puts into its image by itself are the toolkit's own: every
// character the windows print, in every font they print in, at places a pixel apart and at
// the places a proportional font's advances lead to, against the same drawn by the toolkit.
TEST(SurfaceGlyphs, TheGlyphsPutStraightIntoTheImageAreThoseTheToolkitDraws)
{
    struct FontCase {
        const char* name;
        float points;
        bool bold, italic;
    };
    // Sizes with and without a whole pixel height: 9 points are 12 pixels and 8.25 are 11, but 8
    // are 10.67 and 16 are 21.33.
    const FontCase fonts[] = {
        {"ＭＳ ゴシック", 9, true, false},   {"ＭＳ ゴシック", 8, false, false}, {"ＭＳ ゴシック", 8.25f, true, false},
        {"ＭＳ Ｐゴシック", 16, true, true}, {"ＭＳ Ｐゴシック", 8, true, false}, {"Wingdings", 8, false, false},
    };
    const std::vector<std::string> texts = {
        "T 0123456789:AMP", "D 2000/12/03(Sun)MonTueWedThuFriSat", "@ 999 Win 93:02:47", "Tokibako!!",
        "TokibakoDesk Ver 1.50", "残ﾒﾓﾘ 42MB/128MB 40%", "日月火水木金土 12月 31日", "…第 366日目 今年（辰年）の",
        "師走（しわす） 2001年まであと1日", "J", "@kei!!",
    };
    // 6 fonts x 11 texts make the 66 lines, at 22 pixels each 1452 of the 1500 rows. One more text
    // makes 72 lines, 1584 rows, so the height must grow with the lists.
    constexpr int kWidth = 2000, kHeight = 1500;  // four columns of 66 lines
    auto draw = [&](platform::Surface& s, bool withToolkit) {
        // The switch is not tied to a surface, so each drawing sets it for itself.
        platform::seams::DrawTextWithToolkit(withToolkit);
        s.Cls();
        float y = 0;
        for (const FontCase& f : fonts) {
            s.SetFontName(f.name);
            s.SetFontSize(f.points);
            s.SetFontBold(f.bold);
            s.SetFontItalic(f.italic);
            for (const std::string& text : texts) {
                for (int column = 0; column < 4; ++column) {
                    s.SetCurrentX(float(column * 7500 + column * column * 15));  // 0, 1, 4 and 9 pixels on
                    s.SetCurrentY(y);
                    // Each column has its own red, 0 to 180, so a glyph put down in another
                    // column's colour counts as a difference.
                    s.SetForeColor(RGB(60 * column, 40, 200));
                    s.Print(text);
                }
                // 330 twips are 22 pixels, just over the 320 twips of the largest font, 16 points.
                y += 330;
            }
        }
        std::vector<platform::Colour> pixels;
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px)
                pixels.push_back(s.PixelAt(px, py));
        // Set back only once the pixels are read, so drawing and reading run under the same
        // setting and later tests start with the toolkit off.
        platform::seams::DrawTextWithToolkit(false);
        return pixels;
    };
    platform::Surface direct(kWidth, kHeight, RGB(236, 233, 216)), toolkit(kWidth, kHeight, RGB(236, 233, 216));
    const std::vector<platform::Colour> ours = draw(direct, false), theirs = draw(toolkit, true);
    // Counted instead of comparing the vectors, so a failure prints one number and not three
    // million colours.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
        differ += ours[i] != theirs[i];
    EXPECT_EQ(differ, 0u) << "pixels unlike the toolkit's";
    // Two blank surfaces would agree as well, so this makes sure there was text to compare: more
    // than 50000 of the 3000000 pixels must differ from the background.
    std::size_t inked = 0;
    for (platform::Colour c : ours)
        inked += c != RGB(236, 233, 216);
    EXPECT_GT(inked, 50000u) << "the lines were drawn";
}

}  // namespace
