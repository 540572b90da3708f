// The date page: its seven lines for a table of dates, and the date functions and
// locale names they rest on.
#include <gtest/gtest.h>

#include "info/form2.h"
#include "platform/datetime.h"
#include "test_info_fixture.h"

namespace tokibako::testing {
namespace {

// Checks the page's text apart from its drawing: DateFacts is compared as a string, and the date
// functions are tried on serial numbers and names. Only the last test draws the page in a window
// and measures where its ink lies. The dates made here are at noon.
platform::DateTime Day(int year, int month, int day)
{
    return platform::DateTime{year, month, day, 12, 0, 0, 0};
}

// The whole text is compared, line breaks included, and no break follows the last line. The
// countdown runs to 1 January, so 31 December gives 1 and the first day of a leap year 366.
TEST(DateFacts, SevenLinesForEachDate)
{
    const struct {
        platform::DateTime date;
        const char* text;
    } cases[] = {
        {Day(2000, 12, 31),
         "2000年12月31日(日)\r\n今年（辰年）の\r\n…第 366日目\r\n…第 54週目\r\n12月\r\n…師走（しわす）\r\n"
         "2001年まであと1日"},
        {Day(2000, 1, 1),
         "2000年1月1日(土)\r\n今年（辰年）の\r\n…第 1日目\r\n…第 1週目\r\n1月\r\n…睦月（むつき）\r\n"
         "2001年まであと366日"},
        {Day(2000, 1, 2),
         "2000年1月2日(日)\r\n今年（辰年）の\r\n…第 2日目\r\n…第 2週目\r\n1月\r\n…睦月（むつき）\r\n"
         "2001年まであと365日"},
        {Day(2001, 1, 1),
         "2001年1月1日(月)\r\n今年（巳年）の\r\n…第 1日目\r\n…第 1週目\r\n1月\r\n…睦月（むつき）\r\n"
         "2002年まであと365日"},
        {Day(2000, 2, 29),
         "2000年2月29日(火)\r\n今年（辰年）の\r\n…第 60日目\r\n…第 10週目\r\n2月\r\n…如月（きさらぎ）\r\n"
         "2001年まであと307日"},
        {Day(2026, 10, 31),
         "2026年10月31日(土)\r\n今年（午年）の\r\n…第 304日目\r\n…第 44週目\r\n10月\r\n…神無月（かんなづき）\r\n"
         "2027年まであと62日"},
        {Day(1996, 7, 7),
         "1996年7月7日(日)\r\n今年（子年）の\r\n…第 189日目\r\n…第 28週目\r\n7月\r\n…文月（ふみつき）\r\n"
         "1997年まであと178日"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateFacts(c.date), c.text) << c.date.year << "/" << c.date.month << "/" << c.date.day;
}

TEST(DateFacts, EveryMonthHasItsTraditionalName)
{
    const char* const names[12] = {
        "睦月（むつき）", "如月（きさらぎ）", "弥生（やよい）", "卯月（うづき）",
        "皐月（さつき）", "水無月（みなづき）", "文月（ふみつき）", "葉月（はづき）",
        "長月（ながつき）", "神無月（かんなづき）", "霜月（しもつき）", "師走（しわす）",
    };
    for (int m = 1; m <= 12; ++m) {
        const std::string text = DateFacts(Day(2003, m, 1));
        // The leading dots and the breaks on both sides make the name fill a line of its own, so a
        // partial name does not pass.
        EXPECT_NE(text.find("\r\n…" + std::string(names[m - 1]) + "\r\n"), std::string::npos) << m;
    }
}

TEST(DateFunctions, WeeksBeginOnSundayAndFirstJanuaryIsInWeekOne)
{
    // Weekdays count from Sunday = 1 to Saturday = 7. 1 January 2000 is a Saturday, so week 1 has
    // one day and day 366 falls in week (365 + 6) / 7 + 1 = 54. 2100 is no leap year: 1 March is
    // day 31 + 28 + 1 = 60.
    const struct {
        int y, m, d, weekday, dayOfYear, week;
    } cases[] = {
        {2000, 1, 1, 7, 1, 1},    {2000, 1, 2, 1, 2, 2},     {2000, 12, 31, 1, 366, 54},
        {2006, 1, 1, 1, 1, 1},    {2006, 1, 7, 7, 7, 1},     {2006, 1, 8, 1, 8, 2},
        {2001, 12, 31, 2, 365, 53}, {1899, 12, 31, 1, 365, 53}, {2100, 3, 1, 2, 60, 10},
    };
    for (const auto& c : cases) {
        const std::int32_t serial = platform::DateSerial(c.y, c.m, c.d);
        EXPECT_EQ(platform::Weekday(serial), c.weekday) << c.y << "/" << c.m << "/" << c.d;
        EXPECT_EQ(platform::DayOfYear(serial), c.dayOfYear) << c.y << "/" << c.m << "/" << c.d;
        EXPECT_EQ(platform::WeekOfYear(serial), c.week) << c.y << "/" << c.m << "/" << c.d;
    }
    EXPECT_EQ(platform::DateValue("2000/12/31"), platform::DateSerial(2000, 12, 31));
    // Day 0 of January rolls back to the last day of the December before.
    EXPECT_EQ(platform::DateValue("2001/12/31"), platform::DateSerial(2002, 1, 0));
}

TEST(DateFunctions, TheCLocaleGivesTheJapaneseNames)
{
    // The tests run in the C locale.
    EXPECT_EQ(platform::MonthName(12), "12月");
    EXPECT_EQ(platform::MonthName(1), "1月");
    const char* const weekdays[7] = {"日", "月", "火", "水", "木", "金", "土"};
    for (int w = 1; w <= 7; ++w)
        EXPECT_EQ(platform::WeekdayName(w), weekdays[w - 1]) << w;
    // A single digit is padded with a space, not a zero, to keep two places.
    EXPECT_EQ(platform::FormatAtAt(7), " 7");
    EXPECT_EQ(platform::FormatAtAt(31), "31");
}

class DatePage : public InfoWindowTest {};

TEST_F(DatePage, StartsAtTheLeftEdgeTwoPixelsDown)
{
    // Today is set before the page is chosen, so that the drawing shows this date.
    SetToday(2000, 12, 31);
    info().HScroll1.SetValue(2);
    const Snapshot shot = Shot();
    const PixelBox ink = BoundsOf(shot, kBlack, PixelBox{0, 0, shot.width, 79});
    EXPECT_LE(ink.x0, 2);
    EXPECT_GE(ink.y0, 2);  // y = 30 twips
    // The few pixels of play allow for blank space above the glyphs in their line.
    EXPECT_LE(ink.y0, 5);
    EXPECT_GT(ink.y1, 70);  // seven lines
}

}  // namespace
}  // namespace tokibako::testing
