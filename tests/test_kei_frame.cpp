// The companion's own tool-window frame: where its parts lie, the caption it shows in the
// palette's colours, and what the mouse does on its caption bar and close box.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "beat/form1.h"
#include "platform/app.h"
#include "platform/datetime.h"
#include "platform/seams/seams.h"
#include "platform/surface.h"
#include "platform/types.h"

namespace kei {
namespace {

using platform::Colour;
using platform::seams::MouseAction;
using platform::seams::PixelRect;
using platform::seams::ToolFrameParts;
constexpr int kLeft = platform::kLeftButton;
constexpr int kRight = platform::kRightButton;

// The window, with the end of the program it asks for counted instead of done.
class CountedForm : public Form1 {
public:
    void OnEndRequested() override { ++endRequests; }
    int endRequests = 0;
};

// The window's pixels with its width, read as a person would see them.
struct Shot {
    std::vector<Colour> pixels;
    int width = 0;
    Colour at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

Shot Take(platform::Window& w, const ToolFrameParts& parts)
{
    return {platform::seams::WindowPixels(w), parts.outer.width};
}

bool Inside(const PixelRect& inner, const PixelRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The pixels of one colour in a rectangle, cut to the box around them: the shape of the
// text as it was drawn. Also says where that box lies.
struct Ink {
    std::vector<std::string> rows;
    int left = 0, right = -1, top = 0, bottom = -1;  // inclusive, in the read coordinates
};

template <typename PixelFn>
Ink InkOf(PixelFn pixel, int x0, int y0, int width, int height, Colour ink)
{
    Ink found;
    int left = x0 + width, right = -1, top = y0 + height, bottom = -1;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            if (pixel(x, y) == ink) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return found;
    found = {{}, left, right, top, bottom};
    for (int y = top; y <= bottom; ++y) {
        std::string row;
        for (int x = left; x <= right; ++x)
            row += pixel(x, y) == ink ? '#' : '.';
        found.rows.push_back(row);
    }
    return found;
}

// The text as the program's own print draws it in the caption font of tool windows.
std::vector<std::string> PrintedShape(const std::string& text)
{
    const Colour white = platform::RGB(255, 255, 255), black = platform::RGB(0, 0, 0);
    platform::Surface s(120, 20, white);
    s.SetFontName("ＭＳ Ｐゴシック");
    s.SetFontSize(8);
    s.SetFontBold(true);
    s.SetForeColor(black);
    s.SetCurrentX(2 * platform::kTwipsPerPixel);
    s.SetCurrentY(2 * platform::kTwipsPerPixel);
    s.Print(text);
    return InkOf([&](int x, int y) { return s.PixelAt(x, y); }, 0, 0, 120, 20, black).rows;
}

Colour CaptionText(const ToolFrameParts& p) { return p.active ? p.activeText : p.inactiveText; }
Colour CaptionBack(const ToolFrameParts& p) { return p.active ? p.activeBack : p.inactiveBack; }

Ink CaptionInk(const Shot& shot, const ToolFrameParts& p)
{
    // The bar left of the close box, whose face has colours of its own.
    return InkOf([&](int x, int y) { return shot.at(x, y); }, p.caption.x, p.caption.y, p.closeBox.x - p.caption.x,
                 p.caption.height, CaptionText(p));
}

// How bright a colour looks, 0 black to 1 white (sRGB relative luminance), and the
// contrast ratio of two colours, 1 to 21.
double Luminance(Colour c)
{
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(platform::RedOf(c)) + 0.7152 * linear(platform::GreenOf(c)) +
           0.0722 * linear(platform::BlueOf(c));
}

double Contrast(Colour a, Colour b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class KeiFrame : public ::testing::Test {
protected:
    void TearDown() override
    {
        platform::seams::SetNow(std::nullopt);
        platform::seams::RecordDesktopMoves(false);
    }
};

TEST_F(KeiFrame, TheCaptionBarAndCloseBoxStandOverAnUnchangedClientArea)
{
    CountedForm form;
    const std::optional<ToolFrameParts> parts = platform::seams::ToolFrameOf(form);
    ASSERT_TRUE(parts);
    const ToolFrameParts& p = *parts;
    // The client area keeps its size; the caption bar, 15 pixels high, lies right on top of it.
    EXPECT_EQ(form.ScaleWidth(), 840);
    EXPECT_EQ(form.ScaleHeight(), 135);
    EXPECT_EQ(p.client.width, 56);
    EXPECT_EQ(p.client.height, 9);
    EXPECT_EQ(p.caption.height, 15);
    EXPECT_EQ(p.caption.x, p.client.x);
    EXPECT_EQ(p.caption.width, p.client.width);
    EXPECT_EQ(p.caption.y + p.caption.height, p.client.y);
    // A thin border goes round both, the same on every side; the window's outer size is the frame's.
    const int border = p.client.x;
    EXPECT_GE(border, 1);
    EXPECT_LE(border, 3);
    EXPECT_EQ(p.caption.y, border);
    EXPECT_EQ(p.outer.width, p.client.width + 2 * border);
    EXPECT_EQ(p.outer.height, p.caption.height + p.client.height + 2 * border);
    EXPECT_EQ(form.Width(), float(p.outer.width * platform::kTwipsPerPixel));
    EXPECT_EQ(form.Height(), float(p.outer.height * platform::kTwipsPerPixel));
    // The close box stands at the right end of the bar, the text has the rest, left of it.
    EXPECT_TRUE(Inside(p.closeBox, p.caption));
    EXPECT_LE(p.caption.x + p.caption.width - (p.closeBox.x + p.closeBox.width), 3);
    EXPECT_TRUE(Inside(p.text, p.caption));
    EXPECT_LE(p.text.x - p.caption.x, 3);
    EXPECT_LE(p.text.x + p.text.width, p.closeBox.x);

    // On the screen: the bar's ground around the text, the close box's face, the border.
    const Shot shot = Take(form, p);
    EXPECT_EQ(shot.at(p.caption.x, p.caption.y), CaptionBack(p));
    EXPECT_EQ(shot.at(p.closeBox.x - 1, p.caption.y + p.caption.height - 1), CaptionBack(p));
    EXPECT_NE(shot.at(p.closeBox.x + p.closeBox.width / 2, p.closeBox.y + 1), CaptionBack(p));
    EXPECT_NE(shot.at(0, 0), CaptionBack(p));
    // The cross of the close box: dark pixels in the middle of its face.
    const Ink cross = InkOf([&](int x, int y) { return shot.at(x, y); }, p.closeBox.x, p.closeBox.y, p.closeBox.width,
                            p.closeBox.height, platform::RGB(0, 0, 0));
    ASSERT_FALSE(cross.rows.empty());
    EXPECT_GE(cross.rows.size(), 4u);
}

TEST_F(KeiFrame, TheCaptionBarShowsEachCaptionWhollyInTheCaptionFont)
{
    const struct {
        int h, m, s;  // the clock before the tick, or -1 for no tick
        const char* caption;
    } cases[] = {
        {-1, 0, 0, "@kei!!"},
        {7, 59, 59, "@ 999"},
        {8, 0, 0, "@ 000"},
        {0, 0, 0, "@ 666"},
        {19, 4, 48, "@ 461"},
        {17, 4, 48, "@ 378"},
    };
    CountedForm form;
    const ToolFrameParts p = *platform::seams::ToolFrameOf(form);
    std::set<std::vector<std::string>> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        if (c.h >= 0) {
            platform::seams::SetNow(platform::DateTime{2024, 5, 17, c.h, c.m, c.s, 0});
            form.Timer1_Timer();
        }
        const Ink ink = CaptionInk(Take(form, p), p);
        // The bar shows the text the program's print draws in that font, nothing more...
        EXPECT_EQ(ink.rows, PrintedShape(c.caption));
        // ... left-aligned in the text area and wholly inside it, clear of the close box.
        ASSERT_FALSE(ink.rows.empty());
        EXPECT_LE(ink.left - p.text.x, 2);
        EXPECT_GE(ink.left, p.text.x);
        EXPECT_LT(ink.right, p.text.x + p.text.width);
        EXPECT_GE(ink.top, p.caption.y);
        EXPECT_LT(ink.bottom, p.caption.y + p.caption.height);
        seen.insert(ink.rows);
    }
    // Every caption looks different from every other.
    EXPECT_EQ(seen.size(), std::size(cases));
}

TEST_F(KeiFrame, TheCaptionTakesThePalettesActiveAndInactiveColours)
{
    CountedForm form, other;
    form.Show();
    other.Show();
    const ToolFrameParts look = *platform::seams::ToolFrameOf(form);
    ASSERT_NE(look.activeBack, look.inactiveBack);
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        (active ? form : other).SetFocus();
        platform::DoEvents();
        const ToolFrameParts p = *platform::seams::ToolFrameOf(form);
        ASSERT_EQ(p.active, active);
        const Shot shot = Take(form, p);
        const Colour back = active ? p.activeBack : p.inactiveBack;
        const Colour text = active ? p.activeText : p.inactiveText;
        // Only the ground and the text colour show in the text area.
        int textPixels = 0;
        for (int y = p.text.y; y < p.text.y + p.text.height; ++y)
            for (int x = p.text.x; x < p.text.x + p.text.width; ++x) {
                const Colour c = shot.at(x, y);
                ASSERT_TRUE(c == back || c == text) << std::hex << c << " at " << std::dec << x << "," << y;
                textPixels += c == text;
            }
        EXPECT_GT(textPixels, 20);
    }
}

// The caption reads in either state: the contrast of the text's pixels against the
// bar's, measured on the window as it is painted.
TEST_F(KeiFrame, TheCaptionTextStandsOutFromItsBarInEitherState)
{
    const struct {
        const char* state;
        bool active;
        double least;  // contrast ratio
    } cases[] = {
        {"active", true, 3.0},  // the desktop's own selection colours
        {"inactive", false, 4.5},
    };
    CountedForm form, other;
    form.Show();
    other.Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        (c.active ? form : other).SetFocus();
        platform::DoEvents();
        const ToolFrameParts p = *platform::seams::ToolFrameOf(form);
        ASSERT_EQ(p.active, c.active);
        const Shot shot = Take(form, p);
        const Colour bar = shot.at(p.caption.x, p.caption.y);
        std::map<Colour, int> others;
        for (int y = p.text.y; y < p.text.y + p.text.height; ++y)
            for (int x = p.text.x; x < p.text.x + p.text.width; ++x)
                if (shot.at(x, y) != bar)
                    ++others[shot.at(x, y)];
        ASSERT_FALSE(others.empty());
        const auto text = std::max_element(others.begin(), others.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_GT(text->second, 20);
        EXPECT_GE(Contrast(text->first, bar), c.least)
            << std::hex << "text " << text->first << " on " << bar;
    }
}

TEST_F(KeiFrame, TheMouseOnTheFrame)
{
    struct Step {
        MouseAction action;
        int button;
        int x, y;  // pixels from the window's top-left corner
    };
    const ToolFrameParts p = *platform::seams::ToolFrameOf(*std::make_unique<CountedForm>());
    const int closeX = p.closeBox.x + p.closeBox.width / 2, closeY = p.closeBox.y + p.closeBox.height / 2;
    const int barX = p.text.x + 10, barY = p.caption.y + 7;
    const int clientX = p.client.x + 20, clientY = p.client.y + 4;
    const struct {
        const char* what;
        std::vector<Step> steps;
        int endRequests;
        int desktopMoves;
    } cases[] = {
        {"a click on the close box ends the program",
         {{MouseAction::Press, kLeft, closeX, closeY}, {MouseAction::Release, kLeft, closeX, closeY}}, 1, 0},
        {"a press on the close box let go elsewhere does not",
         {{MouseAction::Press, kLeft, closeX, closeY},
          {MouseAction::Move, kLeft, barX, barY},
          {MouseAction::Release, kLeft, barX, barY}}, 0, 0},
        {"the right button on the close box does nothing",
         {{MouseAction::Press, kRight, closeX, closeY}, {MouseAction::Release, kRight, closeX, closeY}}, 0, 0},
        {"a drag on the caption bar goes to the window manager",
         {{MouseAction::Press, kLeft, barX, barY},
          {MouseAction::Move, kLeft, barX + 5, barY + 3},
          {MouseAction::Release, kLeft, barX + 5, barY + 3}}, 0, 1},
        {"a click on the caption bar moves nothing",
         {{MouseAction::Press, kLeft, barX, barY}, {MouseAction::Release, kLeft, barX, barY}}, 0, 0},
        {"a drag on the client area moves nothing",
         {{MouseAction::Press, kLeft, clientX, clientY},
          {MouseAction::Move, kLeft, clientX + 5, clientY},
          {MouseAction::Release, kLeft, clientX + 5, clientY}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::seams::RecordDesktopMoves(true);
        CountedForm form;
        form.Show();
        for (const Step& s : c.steps)
            platform::seams::SendWindowMouse(form, s.action, s.button, s.x, s.y);
        EXPECT_EQ(form.endRequests, c.endRequests);
        const auto& moves = platform::seams::DesktopMoves();
        ASSERT_EQ(int(moves.size()), c.desktopMoves);
        if (!moves.empty()) {
            // The window manager is told where the drag began on the screen.
            EXPECT_EQ(moves[0].hWnd, form.hWnd());
            EXPECT_EQ(moves[0].x, int(form.Left()) / platform::kTwipsPerPixel + barX);
            EXPECT_EQ(moves[0].y, int(form.Top()) / platform::kTwipsPerPixel + barY);
        }
    }
}

TEST_F(KeiFrame, TheCloseBoxLooksPressedOnlyWhileThePointerHoldsItDown)
{
    CountedForm form;
    form.Show();
    const ToolFrameParts p = *platform::seams::ToolFrameOf(form);
    const int x = p.closeBox.x + p.closeBox.width / 2, y = p.closeBox.y + p.closeBox.height / 2;
    auto face = [&] {
        const Shot shot = Take(form, p);
        std::vector<Colour> box;
        for (int j = p.closeBox.y; j < p.closeBox.y + p.closeBox.height; ++j)
            for (int i = p.closeBox.x; i < p.closeBox.x + p.closeBox.width; ++i)
                box.push_back(shot.at(i, j));
        return box;
    };
    const std::vector<Colour> raised = face();
    platform::seams::SendWindowMouse(form, MouseAction::Press, kLeft, x, y);
    const std::vector<Colour> pressed = face();
    EXPECT_NE(pressed, raised);
    platform::seams::SendWindowMouse(form, MouseAction::Move, kLeft, p.text.x, y);
    EXPECT_EQ(face(), raised);
    platform::seams::SendWindowMouse(form, MouseAction::Move, kLeft, x, y);
    EXPECT_EQ(face(), pressed);
    platform::seams::SendWindowMouse(form, MouseAction::Release, kLeft, p.text.x, y);
    EXPECT_EQ(face(), raised);
    EXPECT_EQ(form.endRequests, 0);
}

TEST_F(KeiFrame, WithoutAWindowManagerTheWindowFollowsADragOnItsCaption)
{
    // Qt's offscreen platform has no window manager to hand the move to.
    CountedForm form;
    form.Show();
    const ToolFrameParts p = *platform::seams::ToolFrameOf(form);
    const float left = form.Left(), top = form.Top();
    const int x = p.text.x + 10, y = p.caption.y + 7;
    platform::seams::SendWindowMouse(form, MouseAction::Press, kLeft, x, y);
    platform::seams::SendWindowMouse(form, MouseAction::Move, kLeft, x + 30, y + 20);
    EXPECT_EQ(form.Left(), left + 30 * platform::kTwipsPerPixel);
    EXPECT_EQ(form.Top(), top + 20 * platform::kTwipsPerPixel);
    platform::seams::SendWindowMouse(form, MouseAction::Release, kLeft, x + 30, y + 20);
    EXPECT_EQ(form.endRequests, 0);
}

}  // namespace
}  // namespace kei
