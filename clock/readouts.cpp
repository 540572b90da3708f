// The four text lines of the face: time of day, date, .beat and uptime.
#include "clock/beat_text.h"
#include "clock/form1.h"
#include "platform/datetime.h"

namespace tokibako {

namespace {
// Sunday comes first, because DateLine indexes this with the weekday number less one.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// "0" and the digits, of which the last two are kept: 5 gives 05, 123 gives 23.
void AppendTwoDigits(std::string& text, std::uint32_t value)
{
    text += char('0' + value / 10 % 10);
    text += char('0' + value % 10);
}
}  // namespace

std::string TimeLine(int hour, int minute, int second, bool twelveHour)
{
    std::string line = "T ";
    if (!twelveHour)
        return line += platform::TimeText(hour, minute, second);
    // Hour 13 becomes 1 PM. Hour 0 reaches the last return and stays 0, with AM.
    if (hour > 12)
        return (line += platform::TimeText(hour - 12, minute, second)) += " PM";
    if (hour == 12)
        return (line += platform::TimeText(12, minute, second)) += " PM";
    return (line += platform::TimeText(hour, minute, second)) += " AM";
}

// A face prints the same date all day: its line is made again only for another date.
const std::string& DateLine(int year, int month, int day)
{
    // No real date gives the key -1, so the first call makes the line. The returned reference is
    // to this one string, which a call for another date overwrites.
    static int madeFor = -1;
    static std::string line;
    // Month stays below 13 and day below 32, so no two dates share a key: 2024-03-05 gives (26312
    // + 3) * 32 + 5 = 842085.
    const int key = (year * 13 + month) * 32 + day;
    if (key == madeFor)
        return line;
    const int weekday = platform::Weekday(platform::DateSerial(year, month, day));
    platform::DateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    line = "D " + platform::DateText(date) + "(" + kWeekdays[weekday - 1] + ")";
    madeFor = key;
    return line;
}

// Whole units are taken from the count and the larger ones subtracted. The highest count,
// 4294967295, is 1193 hours, 2 minutes and 47 seconds, and reads "Win 93:02:47" as only two digits
// of the hours are kept.
std::string UptimeLine(std::uint32_t n)
{
    const std::uint32_t hours = n / 3600000;
    const std::uint32_t minutes = n / 60000 - 60 * hours;
    const std::uint32_t seconds = n / 1000 - 3600 * hours - 60 * minutes;
    std::string line = "Win ";
    AppendTwoDigits(line, hours);
    line += ':';
    AppendTwoDigits(line, minutes);
    line += ':';
    AppendTwoDigits(line, seconds);
    return line;
}

// Prints nothing when the line is hidden or neither 12 nor 24 hours is checked, and then leaves
// drawn.time alone.
void Form1::DrawTime()
{
    if (menuTimeInVis.Checked())
        return;
    const platform::DateTime now = platform::Now();
    bool twelveHour;
    if (menuTimeAMPM.Checked())
        twelveHour = true;
    else if (menuTime24.Checked())
        twelveHour = false;
    else
        return;
    surface().SetCurrentX(120);
    surface().Print(TimeLine(now.hour, now.minute, now.second, twelveHour));
    // The reading kept is the very one printed, not a later one, so it matches what the face
    // shows.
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
    // Read once for both the text and the record; a second reading could already belong to the
    // next beat.
    const float japan = JapanSecondsNow();
    surface().Print(BeatTextAt(japan));
    drawn.beat = japan;
}

void Form1::DrawUptime()
{
    if (!menuWinTime.Checked())
        return;
    // Each readout sets its own left margin, so it lines up whichever of the others are switched
    // off.
    surface().SetCurrentX(120);
    const std::uint32_t n = platform::GetTickCount();
    surface().Print(UptimeLine(n));
    drawn.uptime = n;
}

}  // namespace tokibako
