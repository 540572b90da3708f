// The date page: seven lines of facts about today.
#include "info/form2.h"
#include "platform/datetime.h"

namespace tokibako {

namespace {
// The traditional names of the months, January first.
constexpr const char* kTraditionalMonths[12] = {
    "睦月（むつき）", "如月（きさらぎ）", "弥生（やよい）",   "卯月（うづき）",
    "皐月（さつき）", "水無月（みなづき）", "文月（ふみつき）", "葉月（はづき）",
    "長月（ながつき）", "神無月（かんなづき）", "霜月（しもつき）", "師走（しわす）",
};

// The zodiac animals by the year's remainder after division by 12: 2000 is a dragon year.
constexpr const char* kZodiacYears[12] = {
    "（申年）", "（酉年）", "（戌年）", "（亥年）", "（子年）", "（丑年）",
    "（寅年）", "（卯年）", "（辰年）", "（巳年）", "（午年）", "（未年）",
};

std::string Num(long long value)
{
    return platform::Decimal(value);
}
}  // namespace

std::string DateFacts(const platform::DateTime& today)
{
    const int y = today.year, m = today.month, d = today.day;
    const std::int32_t date = platform::DateSerial(y, m, d);
    const int dayOfYear = platform::DayOfYear(date);
    const int weekOfYear = platform::WeekOfYear(date);
    const int lastDayOfYear = platform::DayOfYear(platform::DateValue(Num(y) + "/12/31"));
    const int daysLeft = lastDayOfYear - dayOfYear + 1;

    const char* const crlf = "\r\n";
    return Num(y) + "年" + platform::MonthName(m) + Num(d) + "日(" + platform::WeekdayName(platform::Weekday(date)) +
           ")" + crlf +
           "今年" + kZodiacYears[y % 12] + "の" + crlf +
           "…第 " + Num(dayOfYear) + "日目" + crlf +
           "…第 " + Num(weekOfYear) + "週目" + crlf +
           Num(m) + "月" + crlf +
           "…" + kTraditionalMonths[m - 1] + crlf +
           Num(y + 1) + "年まであと" + Num(daysLeft) + "日";
}

void Form2::DrawDatePage()
{
    platform::Surface& s = surface();
    s.SetCurrentY(30);
    s.Print(DateFacts(platform::Now()));
}

}  // namespace tokibako
