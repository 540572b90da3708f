// The readout texts, as tables of clock readings and the lines they give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "clock/beat_text.h"
#include "clock/form1.h"
#include "platform/datetime.h"
#include "platform/seams/seams.h"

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

// The time text is made from the user's format without the toolkit's formatter, and reads
// as the toolkit's would, in the formats locales use and some they could.
TEST(TimeText, TheFormatReadsAsTheToolkitWouldFormatIt)
{
    const char* formats[] = {"H:mm:ss", "HH:mm:ss", "h:mm:ss AP", "hh:mm:ss ap", "AP h:mm:ss", "h:mm:ss A",
                             "H'h'mm'm'ss's'", "HH.mm.ss", "h:mm:ss 'o''clock' a", "H:m:s", "hhh:mm"};
    const char* locales[] = {"ja_JP", "en_US", "C", "de_DE"};
    for (const char* format : formats)
        for (const char* locale : locales)
            for (int h : {0, 1, 9, 11, 12, 13, 23})
                for (int ms : {0, 5 * 60 + 7, 59 * 60 + 59}) {
                    const auto texts = platform::seams::FormatTimeBothWays(format, locale, h, ms / 60, ms % 60);
                    ASSERT_EQ(texts.program, texts.toolkit) << format << " in " << locale << " at " << h;
                }
}

// The time text in the user's locale keeps its separators and leading zeros, but shows the
// hour as the 24-hour form counts it and no marker of the morning or afternoon: the
// 12-hour form of the time line gives it the hour and the one marker it shows.
TEST(TimeText, EveryLocaleGivesTheHourOfTheDayWithoutAMarker)
{
    const struct {
        const char* locale;
        int h, m, s;
        const char* text;
    } cases[] = {
        {"ja_JP", 18, 23, 1, "18:23:01"}, {"ja_JP", 6, 23, 22, "6:23:22"},   {"ja_JP", 0, 15, 0, "0:15:00"},
        {"en_US", 18, 23, 1, "18:23:01"}, {"en_US", 6, 23, 22, "6:23:22"},   {"en_US", 11, 12, 9, "11:12:09"},
        {"en_US", 0, 15, 0, "0:15:00"},   {"en_US", 12, 0, 0, "12:00:00"},
        {"de_DE", 18, 23, 1, "18:23:01"}, {"de_DE", 6, 23, 22, "06:23:22"},  {"de_DE", 0, 15, 0, "00:15:00"},
        {"en_GB", 18, 23, 1, "18:23:01"}, {"en_GB", 6, 23, 22, "06:23:22"},  {"en_GB", 0, 15, 0, "00:15:00"},
        {"ko_KR", 18, 23, 1, "18:23:01"},  // the marker before the time, and its blank
    };
    for (const auto& c : cases) {
        const std::string format = platform::seams::TimeTextFormatIn(c.locale);
        const auto texts = platform::seams::FormatTimeBothWays(format, c.locale, c.h, c.m, c.s);
        EXPECT_EQ(texts.program, c.text) << c.locale << " (" << format << ") at " << c.h << ":" << c.m;
        EXPECT_EQ(texts.toolkit, c.text) << c.locale << " (" << format << ") at " << c.h << ":" << c.m;
    }
}

TEST(BeatText, TheBeatDayStartsAtEightOnJapansClock)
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

// The clock fixed at a moment given on the meridian's clock, read in a time zone.
class BeatTextInAZone : public ::testing::Test {
protected:
    void TearDown() override
    {
        platform::seams::SetInstant(std::nullopt);
        InZone(m_zone.c_str());
    }
    static void InZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }
    static std::int64_t UtcMs(int y, int mo, int d, int h, int mi, int s, int ms = 0)
    {
        const std::int64_t days = platform::DateSerial(y, mo, d) - platform::DateSerial(1970, 1, 1);
        return ((days * 24 + h) * 60 + mi) * 60000 + s * 1000 + ms;
    }

private:
    std::string m_zone = std::getenv("TZ") ? std::getenv("TZ") : "";
};

// One time for the whole world: the same moment gives the same beat in every zone, and
// the beat day turns at midnight at UTC+1 (23:00 UTC), daylight saving or not.
TEST_F(BeatTextInAZone, TheSameMomentGivesTheSameBeatEverywhere)
{
    const struct {
        std::int64_t utcMs;
        const char* zone;
        const char* text;
    } cases[] = {
        // 21:05:08 in Tokyo.
        {UtcMs(2000, 12, 3, 12, 5, 8), "Asia/Tokyo", "@ 545"},
        {UtcMs(2000, 12, 3, 12, 5, 8), "UTC", "@ 545"},
        {UtcMs(2000, 12, 3, 12, 5, 8), "Europe/Zurich", "@ 545"},  // winter: UTC+1 itself
        {UtcMs(2000, 12, 3, 12, 5, 8), "America/New_York", "@ 545"},
        {UtcMs(2000, 12, 3, 12, 5, 8), "Asia/Kolkata", "@ 545"},
        {UtcMs(2000, 12, 3, 12, 5, 8), "Pacific/Chatham", "@ 545"},  // UTC+13:45, already the next day
        // Noon in Zurich in summer is 11:00 at UTC+1.
        {UtcMs(2026, 7, 1, 10, 0, 0), "Europe/Zurich", "@ 458"},
        {UtcMs(2026, 7, 1, 10, 0, 0), "Asia/Tokyo", "@ 458"},
        // 14:05 on a machine set to UTC.
        {UtcMs(2026, 12, 20, 14, 5, 0), "UTC", "@ 628"},
        // The turn of the beat day, wherever the machine is.
        {UtcMs(2026, 12, 20, 22, 59, 59, 900), "America/New_York", "@ 999"},
        {UtcMs(2026, 12, 20, 23, 0, 0), "America/New_York", "@ 000"},
        {UtcMs(2026, 12, 20, 22, 59, 59, 900), "Pacific/Chatham", "@ 999"},
        {UtcMs(2026, 12, 20, 23, 0, 0), "Pacific/Chatham", "@ 000"},
        // In Tokyo, the local times of the beat table: 08:00, 09:00, 20:00, 23:59:59,
        // midnight and 07:59:59.
        {UtcMs(2024, 5, 16, 23, 0, 0), "Asia/Tokyo", "@ 000"},
        {UtcMs(2024, 5, 17, 0, 0, 0), "Asia/Tokyo", "@ 041"},
        {UtcMs(2024, 5, 17, 11, 0, 0), "Asia/Tokyo", "@ 500"},
        {UtcMs(2024, 5, 17, 14, 59, 59), "Asia/Tokyo", "@ 666"},
        {UtcMs(2024, 5, 17, 15, 0, 0), "Asia/Tokyo", "@ 666"},
        {UtcMs(2024, 5, 17, 22, 59, 59), "Asia/Tokyo", "@ 999"},
    };
    for (const auto& c : cases) {
        InZone(c.zone);
        platform::seams::SetInstant(c.utcMs);
        EXPECT_EQ(BeatTextAt(JapanSecondsNow()), c.text) << c.zone << " at " << c.utcMs << " ms";
    }
}

// In Japan every beat stays what the local clock gives, to the float: a moment every
// 0.777 s over a whole day, so that every beat and many fractions of a second come by.
TEST_F(BeatTextInAZone, InJapanTheBeatIsThatOfTheLocalClock)
{
    InZone("Asia/Tokyo");
    const std::int64_t start = UtcMs(2000, 12, 2, 15, 0, 0);  // midnight in Tokyo
    for (std::int64_t ms = 0; ms < 86400000; ms += 777) {
        platform::seams::SetInstant(start + ms);
        ASSERT_EQ(BeatTextAt(JapanSecondsNow()), BeatTextAt(platform::SecondsSinceMidnight(platform::Now()))) << ms << " ms after midnight";
    }
}

// How long a reading holds: its line shows the same until then, and changes then.
TEST(NextChange, TheNextSecondMidnightAndTheUptimesWrap)
{
    const struct {
        int h, m, s, ms;
        std::int64_t second, midnight;
    } clock[] = {
        {0, 0, 0, 0, 1000, 86400000}, {12, 34, 56, 789, 211, 41103211}, {23, 59, 59, 999, 1, 1},
    };
    for (const auto& c : clock) {
        const platform::DateTime t{2000, 12, 3, c.h, c.m, c.s, c.ms};
        EXPECT_EQ(MsToNextSecond(t), c.second) << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
        EXPECT_EQ(MsToMidnight(t), c.midnight) << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
    }
    const struct {
        std::uint32_t n;
        std::int64_t ms;
    } uptime[] = {{0, 1000}, {999, 1}, {1000, 1000}, {3723437, 563},
                  {4294967000u, 296}, {4294967295u, 1}};  // the count wraps to 00:00:00
    for (const auto& c : uptime) {
        EXPECT_EQ(MsToNextUptimeSecond(c.n), c.ms) << c.n;
        EXPECT_NE(UptimeLine(std::uint32_t(c.n + c.ms)), UptimeLine(c.n)) << c.n;
        EXPECT_EQ(UptimeLine(std::uint32_t(c.n + c.ms - 1)), UptimeLine(c.n)) << c.n;
    }
}

// The beat a reading shows holds until the time given, and not for long after: readings
// every 0.3 s over a day, and the last float before the time given after each.
TEST(NextChange, TheBeatHoldsUntilTheTimeGiven)
{
    for (double t = 0; t < 86400; t += 0.3) {
        const float reading = float(t);
        const std::int64_t ms = MsToNextBeat(reading);
        const double last = t + (ms - 1) / 1000.0;
        ASSERT_EQ(BeatTextAt(float(last < 86400 ? last : last - 86400)), BeatTextAt(reading)) << t << " s";
        ASSERT_NE(BeatTextAt(float(std::fmod(t + (ms + 20) / 1000.0, 86400))), BeatTextAt(reading)) << t << " s";
    }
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
