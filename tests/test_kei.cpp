// The companion's window: its caption before and after a tick, its surface and its icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beat/form1.h"
#include "platform/datetime.h"
#include "platform/seams/seams.h"
#include "platform/types.h"

namespace kei {
namespace {

platform::DateTime At(int hour, int minute, int second)
{
    return platform::DateTime{2024, 5, 17, hour, minute, second, 0};
}

// Every pixel of the surface, row by row.
std::vector<platform::Colour> Pixels(const platform::Surface& s)
{
    std::vector<platform::Colour> pixels;
    const int w = int(s.ScaleWidth()) / platform::kTwipsPerPixel;
    const int h = int(s.ScaleHeight()) / platform::kTwipsPerPixel;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(s.PixelAt(x, y));
    return pixels;
}

class KeiWindow : public ::testing::Test {
protected:
    void TearDown() override { platform::seams::SetNow(std::nullopt); }
};

TEST_F(KeiWindow, BeforeTheFirstTickTheCaptionIsTheGreetingAndTheSurfaceIsEmpty)
{
    Form1 form;
    EXPECT_EQ(form.Caption(), "@kei!!");
    EXPECT_EQ(form.ScaleWidth(), 840);
    EXPECT_EQ(form.ScaleHeight(), 135);
    EXPECT_EQ(form.Timer1.Interval(), 250);
    const platform::Colour back = form.surface().BackColor();
    for (platform::Colour c : Pixels(form.surface()))
        ASSERT_EQ(c, back);
}

TEST_F(KeiWindow, EachTickCaptionsTheWindowWithTheInternetTime)
{
    const struct {
        int h, m, s;
        const char* caption;
    } cases[] = {
        {7, 59, 59, "@ 999"},
        {8, 0, 0, "@ 000"},
        {0, 0, 0, "@ 666"},
        {9, 0, 0, "@ 041"},
    };
    Form1 form;
    for (const auto& c : cases) {
        platform::seams::SetNow(At(c.h, c.m, c.s));
        form.Timer1_Timer();
        EXPECT_EQ(form.Caption(), c.caption) << c.h << ":" << c.m << ":" << c.s;
    }
}

TEST_F(KeiWindow, TheTickPrintsTheTimeOfDayOnAClearedSurface)
{
    Form1 once, twice;
    platform::seams::SetNow(At(8, 0, 0));
    twice.Timer1_Timer();
    const std::vector<platform::Colour> eightOClock = Pixels(twice.surface());
    platform::seams::SetNow(At(19, 47, 35));
    twice.Timer1_Timer();
    once.Timer1_Timer();

    // The top of the printed time shows in black on the back colour.
    const platform::Colour back = once.surface().BackColor();
    const std::vector<platform::Colour> evening = Pixels(once.surface());
    int black = 0;
    for (platform::Colour c : evening) {
        EXPECT_TRUE(c == back || c == platform::RGB(0, 0, 0)) << std::hex << c;
        black += c == platform::RGB(0, 0, 0);
    }
    EXPECT_GT(black, 0);
    EXPECT_NE(evening, eightOClock);
    // Nothing of the earlier tick remains.
    EXPECT_EQ(Pixels(twice.surface()), evening);
}

// @kei wakes for the second of its time of day and for each beat, and only then, on the
// marks of its quarter seconds from the start: at each of them it shows what a window that
// ticks at every mark shows. On a clock that goes on only as the test says, over three
// minutes that hold two beats.
TEST_F(KeiWindow, ItWakesOnlyForANewSecondOrBeatOnItsOwnMarks)
{
    constexpr std::int64_t start = 1797771723456;  // 20 December 2026, 22:02:03.456 in Tokyo
    platform::seams::SetInstant(start);
    Form1 sleeping, reference;
    sleeping.Show();
    sleeping.Timer1.SetEnabled(true);
    int ticks = 0, marks = 0;
    for (std::int64_t t = 250; t <= 180000; t += 250, ++marks) {
        ticks += platform::seams::RunTimersUntil(start + t);
        reference.Timer1_Timer();
        ASSERT_EQ(sleeping.Caption(), reference.Caption()) << t << " ms";
        ASSERT_EQ(Pixels(sleeping.surface()), Pixels(reference.surface())) << t << " ms";
    }
    sleeping.Timer1.SetEnabled(false);
    platform::seams::SetInstant(std::nullopt);
    // A second's text and two beats: no more ticks than the 180 seconds and the beats need.
    EXPECT_LE(ticks, 180 + 2 + 1);
    EXPECT_GE(ticks, 180);
}

TEST_F(KeiWindow, TheIconIsTheBlackAndWhiteTable)
{
    const char* const table[16] = {
        "KKKKKKKKKKKKKKKK", "KWWWWWWWWWWWWWWK", "KWWKKKWWWWKKKWWK", "KWKWWWWWWWWWWKWK",
        "KWWWWWWWWWWWWWWK", "KWWWWWWWKWWWWWWK", "KWKKKKWWWWKKKWWK", "KWKWKWKWKWKWWKWK",
        "KWKWKWKWKWKWWKWK", "KWKWKWKWKWKWWKWK", "KWWWWWWWWWWWWWWK", "KWWWKWWWWWWKWWWK",
        "KWWKKKWWWWKKKWWK", "KWWWWWKKKKWWWWWK", "KWWWWWWWWWWWWWWK", "KKKKKKKKKKKKKKKK",
    };
    Form1 form;
    ASSERT_EQ(form.icon.WidthPixels(), 16);
    ASSERT_EQ(form.icon.HeightPixels(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const platform::Colour want = table[y][x] == 'W' ? platform::RGB(255, 255, 255) : platform::RGB(0, 0, 0);
            EXPECT_FALSE(form.icon.TransparentAt(x, y)) << x << "," << y;
            EXPECT_EQ(form.icon.PixelAt(x, y), want) << x << "," << y;
        }
}

}  // namespace
}  // namespace kei
