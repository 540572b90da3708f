// The readout texts, as tables of clock readings and the lines they give.
#include <gtest/gtest.h>

#include "clock/beat_text.h"
#include "clock/form1.h"

namespace tokibako {
namespace {

struct TimeCase {
    int h, m, s;
    const char* twelve;
    const char* twentyFour;
};

TEST(TimeLine, TwelveAndTwentyFourHourForms)
{
    const TimeCase cases[] = {
        {0, 15, 0, "T 0:15:00 AM", "T 0:15:00"},     {9, 5, 7, "T 9:05:07 AM", "T 9:05:07"},
        {11, 59, 59, "T 11:59:59 AM", "T 11:59:59"}, {12, 0, 0, "T 12:00:00 PM", "T 12:00:00"},
        {13, 0, 0, "T 1:00:00 PM", "T 13:00:00"},    {21, 5, 7, "T 9:05:07 PM", "T 21:05:07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeLine(c.h, c.m, c.s, true), c.twelve) << c.h << ":" << c.m;
        EXPECT_EQ(TimeLine(c.h, c.m, c.s, false), c.twentyFour) << c.h << ":" << c.m;
    }
}

TEST(BeatText, TheBeatDayStartsAtEightLocal)
{
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {8 * 3600.0f, "@ 000"},          {9 * 3600.0f, "@ 041"},
        {20 * 3600.0f, "@ 500"},         {23 * 3600.0f + 59 * 60 + 59, "@ 666"},
        {0.0f, "@ 666"},                 {7 * 3600.0f + 59 * 60 + 59, "@ 999"},
        {7 * 3600.0f + 59 * 60 + 59.9f, "@ 999"},
        {8 * 3600.0f, "@ 000"},          {8 * 3600.0f + 13 * 60, "@ 009"},
        {8 * 3600.0f + 14 * 60 + 30, "@ 010"}, {10 * 3600.0f + 23 * 60, "@ 099"},
        {7 * 3600.0f + 59 * 60 + 59.998f, "@ 999"},  // the last float before 08:00 stays in the day
    };
    for (const auto& c : cases)
        EXPECT_EQ(BeatTextAt(c.seconds), c.text) << c.seconds;
}

TEST(UptimeLine, FieldsOfTwoDigits)
{
    const struct {
        std::uint32_t ms;
        const char* line;
    } cases[] = {
        {5000, "Win 00:00:05"},
        {(1 * 3600 + 2 * 60 + 3) * 1000u, "Win 01:02:03"},
        {(123 * 3600 + 45 * 60) * 1000u, "Win 23:45:00"},
        {100 * 3600 * 1000u, "Win 00:00:00"},
        {4294967295u, "Win 93:02:47"},  // the last millisecond before the count wraps
        {0, "Win 00:00:00"},            // and the first after it
    };
    for (const auto& c : cases)
        EXPECT_EQ(UptimeLine(c.ms), c.line) << c.ms;
}

TEST(DateLine, WeekdayInParenthesesWithoutABlank)
{
    EXPECT_EQ(DateLine(2000, 12, 3), "D 2000/12/03(Sun)");
    EXPECT_EQ(DateLine(2000, 1, 1), "D 2000/01/01(Sat)");
    EXPECT_EQ(DateLine(2026, 12, 21), "D 2026/12/21(Mon)");
    EXPECT_EQ(DateLine(2024, 2, 29), "D 2024/02/29(Thu)");
}

}  // namespace
}  // namespace tokibako
