// Internal: a time format taken apart once, and a time made into text by it.
#pragma once
#include <string>
#include <vector>

class QLocale;
class QString;

namespace platform {

// A time format taken apart once, so that a second's text is made without the locale's
// formatter, which costs more than the rest of a tick. A format with parts not known here
// (milliseconds, the time zone) is left to the locale.
struct TimeFormat {
    enum class Part { Text, Hour, Hour24, Minute, Second, AmPm, AmPmLower };
    struct Piece {
        Part part;
        int digits;  // at least this many: 1 or 2
        std::string text;
    };
    std::vector<Piece> pieces;
    std::string am, pm;
    bool understood = true;
    bool twelveHours = false;  // h counts 1 to 12 where the format shows AM or PM
};

// The format in the locale's pattern letters (h, H, m, s, AP, quoted text), with the
// locale's names of the morning and the afternoon.
TimeFormat CompileTimeFormat(const std::string& format, std::string am, std::string pm);
// The time as the format shows it; the format must be understood.
std::string FormatTime(const TimeFormat& f, int hour, int minute, int second);

// The format of the time text in a locale: its short time format with the seconds, the
// hour in 24-hour form and no marker of the morning or afternoon.
QString TimeTextFormat(const QLocale& locale);

}  // namespace platform
