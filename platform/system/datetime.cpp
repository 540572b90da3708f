#include "platform/datetime.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/seams/seams.h"
#include "platform/system/time_format.h"
#include "platform/system/wall_clock_impl.h"

namespace platform {

std::int64_t WallClockNs()
{
    if (const auto& fixed = seams::detail::Instant())
        return *fixed * 1000000;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t(ts.tv_sec) * kNsPerSecond + ts.tv_nsec + seams::detail::WallClockOffsetNs();
}

std::int64_t MonotonicNs()
{
    if (const auto& fixed = seams::detail::Instant())
        return *fixed * 1000000;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

long LocalUtcOffset()
{
    tzset();
    const time_t now = time_t(WallClockNs() / kNsPerSecond);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

namespace {

DateTime FromTm(const std::tm& t, int millisecond)
{
    return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millisecond};
}

// Floor division, so that an instant before the epoch still falls in its own second.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

// A test's fixed clock as an instant: milliseconds since the epoch.
std::optional<std::int64_t> FixedInstantMs()
{
    if (const auto& local = seams::detail::Now()) {
        std::tm t{};
        t.tm_year = local->year - 1900;
        t.tm_mon = local->month - 1;
        t.tm_mday = local->day;
        t.tm_hour = local->hour;
        t.tm_min = local->minute;
        t.tm_sec = local->second;
        t.tm_isdst = -1;
        return std::int64_t(mktime(&t)) * 1000 + local->millisecond;
    }
    return seams::detail::Instant();
}

// One reading of the wall clock, split into its second and its milliseconds.
struct Reading {
    time_t second;
    int millisecond;
};
Reading Read()
{
    const std::int64_t ms = FixedInstantMs().value_or(FloorDiv(WallClockNs(), 1000000));
    return Reading{time_t(FloorDiv(ms, 1000)), int(ms - FloorDiv(ms, 1000) * 1000)};
}

}  // namespace

DateTime Now()
{
    if (const auto& fixed = seams::detail::Now())
        return *fixed;
    const Reading now = Read();
    // A face reads the clock several times a tick; the local time of one second is the
    // same for every reading in it, and working it out is the dear part. Once a second the
    // C library is asked to look at the zone again (one stat of the zone file), so that a
    // zone the desktop's settings change shows within the second.
    static time_t lastSecond = -1;
    static std::tm local{};
    if (now.second != lastSecond || seams::detail::Instant()) {
        tzset();
        localtime_r(&now.second, &local);
        lastSecond = now.second;
    }
    return FromTm(local, now.millisecond);
}

DateTime UtcNow()
{
    const Reading now = Read();
    static time_t lastSecond = -1;
    static std::tm utc{};
    if (now.second != lastSecond) {
        gmtime_r(&now.second, &utc);
        lastSecond = now.second;
    }
    return FromTm(utc, now.millisecond);
}

float SecondsSinceMidnight(const DateTime& t)
{
    const int whole = t.hour * 3600 + t.minute * 60 + t.second;
    return float(double(whole) + t.millisecond / 1000.0);
}

namespace {
// Days from 1970-01-01 of a valid proleptic Gregorian date.
std::int32_t DaysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
// The serial count starts at 30 December 1899.
constexpr std::int32_t kSerialOf1970 = 25569;
}  // namespace

std::int32_t DateSerial(int year, int month, int day)
{
    int m0 = month - 1;
    year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    return DaysFromCivil(year, m0 + 1, 1) + (day - 1) + kSerialOf1970;
}

DateTime DateFromSerial(std::int32_t serial)
{
    std::int32_t z = serial - kSerialOf1970 + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    DateTime t;
    t.day = doy - (153 * mp + 2) / 5 + 1;
    t.month = mp < 10 ? mp + 3 : mp - 9;
    t.year = yoe + era * 400 + (t.month <= 2);
    return t;
}

std::int32_t DateValue(const std::string& text)
{
    int y = 0, m = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d/%d/%d", &y, &m, &d) != 3)
        return 0;
    return DateSerial(y, m, d);
}

int Weekday(std::int32_t serial)
{
    // Serial 1, 31 December 1899, was a Sunday.
    return ((serial - 1) % 7 + 7) % 7 + 1;
}

int DayOfYear(std::int32_t serial)
{
    return serial - DateSerial(DateFromSerial(serial).year, 1, 1) + 1;
}

int WeekOfYear(std::int32_t serial)
{
    const int firstWeekday = Weekday(DateSerial(DateFromSerial(serial).year, 1, 1));
    return (DayOfYear(serial) + firstWeekday - 2) / 7 + 1;
}

namespace {
// A Japanese program: without a chosen locale it speaks Japanese.
const QLocale& UserLocale()
{
    static const QLocale locale = [] {
        QLocale system = QLocale::system();
        return system.language() == QLocale::C ? QLocale(QLocale::Japanese, QLocale::Japan) : system;
    }();
    return locale;
}

QString TimeFormatWithSeconds(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (format.contains(QLatin1Char('s')))
        return format;
    const qsizetype minutes = format.lastIndexOf(QLatin1String("mm"));
    if (minutes < 0)
        return format;
    format.insert(minutes + 2, QLatin1String(":ss"));
    return format;
}
// The format with its hour as the 24-hour form counts it and without its marker of the
// morning or afternoon, or the blank that parts the marker from the time: the time line
// makes its 12-hour form itself, from the hour it hands in, and appends the one marker it
// shows. Separators, leading zeros and quoted text stay as the user has them.
QString InTwentyFourHours(const QString& format)
{
    QString out;
    bool quoted = false;
    bool afterLeadingMarker = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;  // two quotes, inside or out, make one and leave the state as it was
        } else if (!quoted && (c == QLatin1Char('A') || c == QLatin1Char('a'))) {
            if (i + 1 < format.size() && (format[i + 1] == QLatin1Char('P') || format[i + 1] == QLatin1Char('p')))
                ++i;
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            afterLeadingMarker = out.isEmpty();
            continue;
        } else if (!quoted && afterLeadingMarker && c.isSpace()) {
            continue;
        }
        afterLeadingMarker = false;
        out += !quoted && c == QLatin1Char('h') ? QLatin1Char('H') : c;
    }
    return out;
}
}  // namespace

QString TimeTextFormat(const QLocale& locale)
{
    return InTwentyFourHours(TimeFormatWithSeconds(locale));
}

std::string TimeText(int hour, int minute, int second)
{
    // A face asks for the same second ten times, and formatting in the locale is dear.
    static const QString format = TimeTextFormat(UserLocale());
    static const TimeFormat compiled = CompileTimeFormat(format.toStdString(), UserLocale().amText().toStdString(),
                                                         UserLocale().pmText().toStdString());
    static int lastKey = -1;
    static std::string last;
    const int key = (hour * 60 + minute) * 60 + second;
    if (key != lastKey) {
        last = compiled.understood ? FormatTime(compiled, hour, minute, second)
                                   : UserLocale().toString(QTime(hour, minute, second), format).toStdString();
        lastKey = key;
    }
    return last;
}

std::string DateText(const DateTime& date)
{
    static const QString format = UserLocale().dateFormat(QLocale::ShortFormat);
    static int lastKey = -1;
    static std::string last;
    const int key = (date.year * 13 + date.month) * 32 + date.day;
    if (key != lastKey) {
        last = UserLocale().toString(QDate(date.year, date.month, date.day), format).toStdString();
        lastKey = key;
    }
    return last;
}

std::string MonthName(int month)
{
    return UserLocale().monthName(month, QLocale::LongFormat).toStdString();
}

std::string WeekdayName(int weekday)
{
    // Qt counts Monday = 1 ... Sunday = 7.
    const int qtDay = weekday == 1 ? 7 : weekday - 1;
    return UserLocale().dayName(qtDay, QLocale::ShortFormat).toStdString();
}

std::string Decimal(long long value)
{
    return std::to_string(value);
}

std::string FormatAtAt(long long value)
{
    std::string digits = std::to_string(value);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), ' ');
    return digits;
}

std::uint32_t GetTickCount()
{
    if (const auto& source = seams::detail::TickCount())
        return source();
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const auto ms = std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
    return std::uint32_t(ms);
}

namespace {
std::mt19937& Generator()
{
    static std::mt19937 generator(12345u);
    return generator;
}
}  // namespace

void Randomize()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    Generator().seed(std::uint32_t(now) ^ std::uint32_t(std::uint64_t(now) >> 32));
}

float Rnd()
{
    if (const auto& source = seams::detail::Random())
        return source();
    // 24 random bits fill a float's mantissa exactly, so the result stays below 1.
    return float(Generator()() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace platform
