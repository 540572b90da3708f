// The four text lines of the face: time of day, date, .beat and uptime.
#include "clock/beat_text.h"
#include "clock/form1.h"
#include "platform/datetime.h"

namespace tokibako {

namespace {
// Indexed from 0 with Sunday first, while the weekday number it is used with starts at 1.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// "0" and the digits, of which the last two are kept: 5 gives 05, 123 gives 23.
std::string TwoDigits(std::uint32_t value)
{
    std::string text = platform::Decimal(value);
    // The added zero guarantees at least two characters, so the subtraction in the next line
    // cannot wrap below zero.
    text.insert(text.begin(), '0');
    return text.substr(text.size() - 2);
}
}  // namespace

// With twelveHour set, 13 becomes 1 PM and 12 stays 12 PM, while the hour after midnight stays 0
// AM.
std::string TimeLine(int hour, int minute, int second, bool twelveHour)
{
    if (!twelveHour)
        return "T " + platform::TimeText(hour, minute, second);
    if (hour > 12)
        return "T " + platform::TimeText(hour - 12, minute, second) + " PM";
    if (hour == 12)
        return "T " + platform::TimeText(12, minute, second) + " PM";
    return "T " + platform::TimeText(hour, minute, second) + " AM";
}

std::string DateLine(int year, int month, int day)
{
    const int weekday = platform::Weekday(platform::DateSerial(year, month, day));
    platform::DateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    return "D " + platform::DateText(date) + "(" + kWeekdays[weekday - 1] + ")";
}

// Splits a count of milliseconds, each unit less what the larger ones already hold: 93784000 gives
// 26 hours, 1563 - 1560 = 3 minutes and 93784 - 93600 - 180 = 4 seconds, so "Win 26:03:04". From
// 100 hours on only the last two digits of the hours show.
std::string UptimeLine(std::uint32_t n)
{
    const std::uint32_t hours = n / 3600000;
    const std::uint32_t minutes = n / 60000 - 60 * hours;
    const std::uint32_t seconds = n / 1000 - 3600 * hours - 60 * minutes;
    return "Win " + TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

// The hidden switch wins over both formats, and the 12-hour mark is tested before the 24-hour one.
// When nothing is printed, drawn.time keeps its earlier value.
void Form1::DrawTime()
{
    if (menuTimeInVis.Checked())
        return;
    const platform::DateTime now = platform::Now();
    std::string text;
    if (menuTimeAMPM.Checked())
        text = TimeLine(now.hour, now.minute, now.second, true);
    else if (menuTime24.Checked())
        text = TimeLine(now.hour, now.minute, now.second, false);
    else
        return;
    surface().SetCurrentX(120);
    surface().Print(text);
    drawn.time = now;
}

void Form1::DrawDate()
{
    if (!menuDate.Checked())
        return;
    const platform::DateTime today = platform::Now();
    surface().SetCurrentX(120);
    surface().Print(DateLine(today.year, today.month, today.day));
    drawn.date = today;
}

void Form1::DrawBeat()
{
    if (!menuWebTime.Checked())
        return;
    surface().SetCurrentX(120);
    // Read once into a local, so that the printed text and the value kept in drawn.beat come from
    // the same moment.
    const float japan = JapanSecondsNow();
    surface().Print(BeatTextAt(japan));
    drawn.beat = japan;
}

void Form1::DrawUptime()
{
    if (!menuWinTime.Checked())
        return;
    surface().SetCurrentX(120);
    const std::uint32_t n = platform::GetTickCount();
    surface().Print(UptimeLine(n));
    drawn.uptime = n;
}

}  // namespace tokibako
