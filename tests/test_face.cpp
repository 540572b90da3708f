// The clock face as the refresh tick draws it, read back pixel by pixel.
#include <gtest/gtest.h>

#include <functional>

#include "clock/form1.h"
#include "platform/seams/seams.h"

namespace tokibako {
namespace {

using platform::Colour;
using platform::RGB;

constexpr Colour kWhite = RGB(255, 255, 255);
constexpr Colour kBlack = RGB(0, 0, 0);
constexpr Colour kGrey = RGB(127, 127, 127);

class FaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::DateTime t;
        t.year = 2000, t.month = 12, t.day = 3, t.hour = 3, t.minute = 30, t.second = 45;
        platform::seams::SetNow(t);
        platform::seams::SetTickCount([] { return 3723000u; });
        platform::seams::SetRandom([] { return 0.0f; });
        form = std::make_unique<Form1>();
        form->SetHeight(1295);
        form->BuildDialTables();
        for (platform::MenuItem* item : {&form->menuTimeAMPM, &form->menuTime24, &form->menuTimeInVis,
                                         &form->menuAnalogue, &form->menuDate, &form->menuWebTime,
                                         &form->menuWinTime, &form->menuBack, &form->menuCcchiVis})
            item->SetChecked(false);
    }
    void TearDown() override
    {
        form.reset();
        platform::seams::SetNow(std::nullopt);
        platform::seams::SetTickCount({});
        platform::seams::SetRandom({});
    }

    // Pixels of a colour in a band of rows (pixels) across the face, left of the buttons.
    int Count(Colour colour, int top, int bottom, int left = 0, int right = 110) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += form->surface().PixelAt(x, y) == colour;
        return n;
    }
    int Others(int top, int bottom) const
    {
        const Colour back = form->surface().BackColor();
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 110; ++x)
                n += form->surface().PixelAt(x, y) != back;
        return n;
    }

    std::unique_ptr<Form1> form;
};

// Bands of the readouts in pixels: time y 150 twips, date 400, .beat 650, uptime 900.
constexpr int kTimeRow = 10, kDateRow = 27, kBeatRow = 43, kUptimeRow = 60, kLine = 12;

TEST_F(FaceTest, EverySwitchOffLeavesPlainBackColour)
{
    form->menuTimeInVis.SetChecked(true);
    form->Timer1_Timer();
    EXPECT_EQ(Others(0, 80), 0);
    EXPECT_EQ(form->surface().PixelAt(0, 0), form->surface().BackColor());
}

TEST_F(FaceTest, TitleIsWhiteAndOnlyWithTheBackground)
{
    form->menuTimeInVis.SetChecked(true);
    form->Timer1_Timer();
    EXPECT_EQ(Count(kWhite, 0, 80), 0);
    form->menuBack.SetChecked(true);
    form->Timer1_Timer();
    EXPECT_GT(Count(kWhite, 30, 52), 50);
    EXPECT_EQ(Count(kWhite, 0, 30) + Count(kWhite, 52, 80), 0);
}

TEST_F(FaceTest, ReadoutsAreBlackBoldAtTheirRows)
{
    form->menuTime24.SetChecked(true);
    form->menuDate.SetChecked(true);
    form->menuWebTime.SetChecked(true);
    form->menuWinTime.SetChecked(true);
    form->Timer1_Timer();
    for (int row : {kTimeRow, kDateRow, kBeatRow, kUptimeRow}) {
        EXPECT_GT(Count(kBlack, row, row + kLine, 8), 20) << "row " << row;
        EXPECT_EQ(Count(kBlack, row, row + kLine, 0, 8), 0) << "text starts at x = 120 twips";
    }
    // The surface carries the readout style after the tick.
    const platform::Surface& s = form->surface();
    EXPECT_EQ(s.FontName(), "ＭＳ ゴシック");
    EXPECT_EQ(s.FontSize(), 9.0f);
    EXPECT_TRUE(s.FontBold());
    EXPECT_FALSE(s.FontItalic());
    EXPECT_EQ(s.ForeColor(), kBlack);
}

TEST_F(FaceTest, BoldTextHasMoreInkThanPlain)
{
    form->menuTime24.SetChecked(true);
    form->Timer1_Timer();
    const int bold = Count(kBlack, kTimeRow, kTimeRow + kLine);
    form->surface().Cls();
    form->surface().SetFontName("ＭＳ ゴシック");
    form->surface().SetFontSize(9);
    form->surface().SetFontBold(false);
    form->surface().SetCurrentY(150);
    form->DrawTime();
    EXPECT_GT(bold, Count(kBlack, kTimeRow, kTimeRow + kLine));
}

TEST_F(FaceTest, TheLongestDateLineFitsAcrossTheFace)
{
    form->menuDate.SetChecked(true);
    form->Timer1_Timer();
    // The bold readout font keeps the monospaced cell of the regular one.
    platform::Surface& s = form->surface();
    EXPECT_LE(120 + s.TextWidth(DateLine(2000, 12, 3)), form->ScaleWidth());
    EXPECT_GT(Count(kBlack, kDateRow, kDateRow + kLine, 104, 118), 0) << "the closing parenthesis";
}

TEST_F(FaceTest, AHiddenLineLeavesItsBandEmptyAndTheOthersStay)
{
    form->menuTime24.SetChecked(true);
    form->menuWebTime.SetChecked(true);
    form->menuWinTime.SetChecked(true);
    form->Timer1_Timer();
    EXPECT_EQ(Count(kBlack, kDateRow, kDateRow + kLine), 0);
    for (int row : {kTimeRow, kBeatRow, kUptimeRow})
        EXPECT_GT(Count(kBlack, row, row + kLine, 8), 20) << "row " << row;

    form->menuTimeInVis.SetChecked(true);
    form->Timer1_Timer();
    EXPECT_EQ(Count(kBlack, kTimeRow, kTimeRow + kLine), 0);
}

TEST_F(FaceTest, HandsAreGreyLinesFromTheOrigin)
{
    form->menuAnalogue.SetChecked(true);
    form->menuTimeInVis.SetChecked(true);
    form->Timer1_Timer();
    // Origin (825, 585) twips = (55, 39) px; at 03:30:45 the minute hand points straight
    // down to (825, 1170) and the second hand left to (223, 585).
    EXPECT_EQ(form->surface().PixelAt(55, 39), kGrey);
    EXPECT_EQ(form->surface().PixelAt(55, 70), kGrey);
    EXPECT_EQ(form->surface().PixelAt(20, 39), kGrey);
    EXPECT_EQ(form->surface().PixelAt(55, 10), form->surface().BackColor());
    // The hands are drawn over the title and under the readouts.
    form->menuBack.SetChecked(true);
    form->Timer1_Timer();
    EXPECT_EQ(form->surface().PixelAt(55, 39), kGrey);
}

// At 03:00:45 the three hands stand apart: the hour hand right to the inner ellipse,
// (1225, 583) twips = (81.7, 38.9) px, the minute hand up, the second hand left. A cut
// across each hand counts its width in pixels.
TEST_F(FaceTest, HandsHaveTheirWidthsAndTheHourHandEndsOnTheInnerEllipse)
{
    platform::DateTime t = platform::Now();
    t.minute = 0;
    platform::seams::SetNow(t);
    form->menuAnalogue.SetChecked(true);
    form->menuTimeInVis.SetChecked(true);
    form->Timer1_Timer();
    const struct {
        const char* hand;
        bool across;  // a cut along a column (for a level hand) or along a row
        int at, from, to;
        int width;
    } cuts[] = {
        {"hour", true, 70, 30, 50, 3},
        {"minute", false, 20, 45, 65, 2},
        {"second", true, 30, 30, 50, 1},
    };
    for (const auto& c : cuts) {
        int grey = 0;
        for (int i = c.from; i < c.to; ++i)
            grey += form->surface().PixelAt(c.across ? c.at : i, c.across ? i : c.at) == kGrey;
        EXPECT_EQ(grey, c.width) << c.hand;
    }
    // The outer ellipse would carry the hour hand on to x 95 px.
    EXPECT_GT(Count(kGrey, 30, 50, 80, 84), 0);
    EXPECT_EQ(Count(kGrey, 30, 50, 84, 100), 0);
}

TEST_F(FaceTest, HandsWithTheAnalogueClockOffTouchNoDrawingState)
{
    platform::Surface& s = form->surface();
    s.SetForeColor(RGB(1, 2, 3));
    s.SetDrawWidth(4);
    s.SetCurrentX(77);
    s.SetCurrentY(99);
    form->DrawHands();
    EXPECT_EQ(s.ForeColor(), RGB(1, 2, 3));
    EXPECT_EQ(s.DrawWidth(), 4);
    EXPECT_EQ(s.CurrentX(), 77);
    EXPECT_EQ(s.CurrentY(), 99);
    EXPECT_EQ(Others(0, 80), 0);
}

// The face is the desktop's button face where the black readouts read on it at 4.5:1,
// and the light face they were drawn for on a darker one.
TEST(FaceColour, TheDesktopsButtonFaceWhereBlackReadsOnIt)
{
    constexpr Colour kLight = RGB(239, 239, 239);
    const struct {
        const char* scheme;
        Colour button, face;
    } cases[] = {
        {"the toolkit's light palette", kLight, kLight},
        {"a light scheme of its own", RGB(239, 240, 241), RGB(239, 240, 241)},
        {"pale yellow", RGB(255, 255, 224), RGB(255, 255, 224)},
        {"grey, black on it 4.56:1", RGB(117, 117, 117), RGB(117, 117, 117)},
        {"grey, black on it 4.49:1", RGB(116, 116, 116), kLight},
        {"Breeze Dark", RGB(49, 54, 59), kLight},
        {"navy", RGB(0, 0, 128), kLight},
        {"high contrast", kBlack, kLight},
    };
    for (const auto& c : cases) {
        platform::seams::SetDesktopButtonFace(c.button);
        Form1 form;
        EXPECT_EQ(form.surface().BackColor(), c.face) << c.scheme;
    }
    platform::seams::SetDesktopButtonFace(std::nullopt);
}

}  // namespace
}  // namespace tokibako
