// The info window: its place under the clock window, its header, its page counter,
// the scroll bar that turns the pages, the redraw of a hidden window and the about page.
#include <gtest/gtest.h>

#include "info/form2.h"
#include "platform/scrollbar.h"
#include "test_info_fixture.h"

namespace tokibako::testing {
namespace {

namespace seams = platform::seams;
using Part = seams::ScrollBarPart;

class InfoWindow : public InfoWindowTest {
protected:
    // Counts the change events of the scroll bar while still turning the pages.
    int CountChanges()
    {
        auto showPage = info().HScroll1.onChange;
        info().HScroll1.onChange = [this, showPage] {
            ++changes;
            showPage();
        };
        return changes;
    }
    void Mouse(seams::MouseAction action, Part part)
    {
        const seams::TwipPoint at = seams::ScrollBarPartCentre(info().HScroll1, part);
        seams::SendMouse(info(), action, platform::kLeftButton, at.x, at.y);
    }
    void Click(Part part)
    {
        Mouse(seams::MouseAction::Press, part);
        Mouse(seams::MouseAction::Release, part);
    }
    int changes = 0;
};

TEST_F(InfoWindow, HangsUnderTheClockWindowWithItsOwnFrame)
{
    clock->Move(1234.5f, 678.25f);
    Form2& w = info();
    EXPECT_FLOAT_EQ(w.Left(), 1234.5f);
    EXPECT_EQ(w.Top(), 678.25f + clock->Height());
    EXPECT_EQ(w.ScaleWidth(), 1770);
    EXPECT_EQ(w.ScaleHeight(), 1365);
    EXPECT_EQ(w.Width(), 1860);
    EXPECT_EQ(w.Height(), 1455);
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(&clock->form2(), &w);  // made once
}

TEST_F(InfoWindow, TheHeaderOnlyWithTheBackground)
{
    info().HScroll1.SetValue(1);  // the calendar has no white of its own
    for (bool back : {false, true}) {
        clock->menuBack.SetChecked(back);
        info().ShowPage();
        const Snapshot shot = Shot();
        const PixelBox header = BoundsOf(shot, kWhite, Everywhere(shot));
        if (!back) {
            EXPECT_EQ(CountPixels(shot, kWhite, Everywhere(shot)), 0);
            continue;
        }
        EXPECT_GE(header.x0, 8);  // at (120, 390)
        EXPECT_LE(header.x0, 11);
        EXPECT_GE(header.y0, 26);
        EXPECT_LE(header.y0, 30);
        EXPECT_GT(header.x1 - header.x0, 60);  // "Tokibako!!" at 16 points
        // The page is drawn over the header.
        EXPECT_GT(CountPixels(shot, kRed, Everywhere(shot)), 0);
    }
}

TEST_F(InfoWindow, TheHeaderFollowsTheSwitchAtTheNextTick)
{
    info().Show();
    info().HScroll1.SetValue(1);
    clock->menuBack.SetChecked(true);
    EXPECT_EQ(CountPixels(Shot(), kWhite, Everywhere(Shot())), 0) << "no redraw on the switch itself";
    EXPECT_TRUE(PollUntil([&] { return CountPixels(Shot(), kWhite, Everywhere(Shot())) > 0; }));
}

TEST_F(InfoWindow, TheCounterShowsPageAndLastPage)
{
    for (int page : {0, 1, 2, 3}) {
        info().HScroll1.SetValue(page);
        const std::string text = std::to_string(page) + "/3";
        EXPECT_TRUE(Counter() == CounterAsItShouldRead(text)) << text;
    }
    EXPECT_FALSE(CounterAsItShouldRead("0/3") == CounterAsItShouldRead("3/3"));
}

TEST_F(InfoWindow, CodeThatSetsTheValueRedrawsAtOnceUnlessItIsTheSame)
{
    CountChanges();
    info().HScroll1.SetValue(1);
    const Snapshot calendar = Shot();
    EXPECT_EQ(changes, 1);
    info().HScroll1.SetValue(2);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(Shot() == calendar);
    EXPECT_EQ(CountPixels(Shot(), kRed, Everywhere(Shot())), 0) << "the calendar is gone";
    EXPECT_TRUE(Counter() == CounterAsItShouldRead("2/3"));
    info().HScroll1.SetValue(2);
    EXPECT_EQ(changes, 2);
    info().HScroll1.SetValue(9);  // beyond the range: the last page
    EXPECT_EQ(info().HScroll1.Value(), 3);
    EXPECT_EQ(changes, 3);
}

TEST_F(InfoWindow, ArrowsAndTroughMoveOnePageAtOnce)
{
    // With the once-a-second tick held still, only the scroll bar's own change can redraw.
    info().Timer1.SetEnabled(false);
    CountChanges();
    info().HScroll1.SetValue(1);
    Mouse(seams::MouseAction::Press, Part::RightArrow);
    // The page has turned before the button is let go.
    EXPECT_EQ(info().HScroll1.Value(), 2);
    EXPECT_TRUE(Counter() == CounterAsItShouldRead("2/3"));
    Mouse(seams::MouseAction::Release, Part::RightArrow);
    EXPECT_EQ(changes, 2);

    Click(Part::LeftArrow);
    EXPECT_EQ(info().HScroll1.Value(), 1);
    Click(Part::LeftArrow);
    Click(Part::LeftArrow);  // already at the first page
    EXPECT_EQ(info().HScroll1.Value(), 0);
    EXPECT_EQ(changes, 4);
    Click(Part::RightTrough);
    EXPECT_EQ(info().HScroll1.Value(), 1);
    EXPECT_TRUE(Counter() == CounterAsItShouldRead("1/3"));
}

TEST_F(InfoWindow, DraggingTheThumbTurnsThePageOnRelease)
{
    CountChanges();
    const Snapshot before = Shot();
    const seams::TwipPoint thumb = seams::ScrollBarPartCentre(info().HScroll1, Part::Thumb);
    const seams::TwipPoint end = seams::ScrollBarPartCentre(info().HScroll1, Part::RightArrow);
    seams::SendMouse(info(), seams::MouseAction::Press, platform::kLeftButton, thumb.x, thumb.y);
    for (float x = thumb.x; x <= end.x; x += 75)
        seams::SendMouse(info(), seams::MouseAction::Move, platform::kLeftButton, x, thumb.y);
    EXPECT_EQ(info().HScroll1.Value(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(Shot() == before);
    seams::SendMouse(info(), seams::MouseAction::Release, platform::kLeftButton, end.x, thumb.y);
    EXPECT_EQ(info().HScroll1.Value(), 3);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Counter() == CounterAsItShouldRead("3/3"));
}

// A hidden window does not wake to draw; shown again, it shows the current page at once,
// not the one it was hidden with.
TEST_F(InfoWindow, AHiddenWindowShownAgainShowsItsCurrentPageAtOnce)
{
    // The clock stands still at noon of 15 January 2000 in Tokyo and goes on only as the test says.
    constexpr std::int64_t noon = 947905200000;
    seams::SetNow(std::nullopt);
    seams::SetInstant(noon);
    info().Show();
    info().HScroll1.SetValue(1);
    const PixelBox marked = BoundsOf(Shot(), kYellow, Everywhere(Shot()));
    info().Hide();
    seams::RunTimersUntil(noon + 86400000);  // the mark moves to the next row
    EXPECT_EQ(BoundsOf(Shot(), kYellow, Everywhere(Shot())).y0, marked.y0) << "drawn while hidden";
    info().Show();
    EXPECT_GT(BoundsOf(Shot(), kYellow, Everywhere(Shot())).y0, marked.y0);
    info().Hide();
    seams::SetInstant(std::nullopt);
}

TEST(AboutPage, VersionWithoutLeadingZeros)
{
    EXPECT_EQ(VersionLine(1, 50), "Ver 1.50");
    EXPECT_EQ(VersionLine(1, 5), "Ver 1.5");
    EXPECT_EQ(VersionLine(2, 0), "Ver 2.0");
    EXPECT_EQ(VersionLine(10, 12), "Ver 10.12");
}

TEST_F(InfoWindow, AboutPageIconAndFourLinesOnOneCentre)
{
    info().HScroll1.SetValue(3);
    const Snapshot shot = Shot();
    const platform::Picture& icon = info().icon;
    ASSERT_EQ(icon.WidthPixels(), 32);
    ASSERT_EQ(icon.HeightPixels(), 32);
    for (int y = 0; y < 26; ++y) {  // the name line runs across the bottom of it
        for (int x = 0; x < 32; ++x) {
            if (!icon.TransparentAt(x, y)) {
                ASSERT_EQ(shot.At(41 + x, y), icon.PixelAt(x, y)) << x << "," << y;  // at (615, 0)
            }
        }
    }

    // Lines at y = 390, 570, 750 and 930: centred on x = 870 twips, 58 pixels.
    for (int top : {26, 38, 50, 62}) {
        const PixelBox line = BoundsOf(shot, kBlack, PixelBox{0, top, shot.width, top + 12});
        ASSERT_GT(line.x1, line.x0) << top;
        EXPECT_NEAR((line.x0 + line.x1) / 2.0, 58, 1.5) << top;
        EXPECT_GT(line.x0, 0) << top;
        EXPECT_LT(line.x1, shot.width) << top;
    }
}

TEST(HScrollBar, RangeStepsAndValue)
{
    platform::WindowDesign design;
    design.clientWidth = 1500;
    design.clientHeight = 300;
    platform::Window window(design);
    platform::HScrollBar bar(window, 0, 0, 1500, 135);
    int changes = 0;
    bar.onChange = [&] { ++changes; };
    bar.SetMin(0);
    bar.SetMax(10);
    bar.SetSmallChange(1);
    bar.SetLargeChange(4);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(changes, 0);
    const auto press = [&](Part part) {
        const seams::TwipPoint at = seams::ScrollBarPartCentre(bar, part);
        seams::SendMouse(window, seams::MouseAction::Press, platform::kLeftButton, at.x, at.y);
        seams::SendMouse(window, seams::MouseAction::Release, platform::kLeftButton, at.x, at.y);
    };
    press(Part::RightTrough);
    EXPECT_EQ(bar.Value(), 4);
    press(Part::RightArrow);
    EXPECT_EQ(bar.Value(), 5);
    press(Part::LeftTrough);
    EXPECT_EQ(bar.Value(), 1);
    EXPECT_EQ(changes, 3);
    bar.SetValue(-5);
    EXPECT_EQ(bar.Value(), 0);
    bar.SetMax(3);
    bar.SetValue(3);
    bar.SetMax(2);  // the value follows the range, which is a change
    EXPECT_EQ(bar.Value(), 2);
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(bar.Max(), 2);
}

}  // namespace
}  // namespace tokibako::testing
