/*
 * Turns a locale's time pattern into a list of pieces once, then builds each time's text by
 * walking that list. The compile step sorts the pattern into literal text, number fields and
 * day-half markers, and clears a flag when it meets a letter it has no field for. Formatting does
 * not look at that flag, so the caller has to check it first. With "PM" as the afternoon name,
 * "h:mm AP" at 15:04 gives "3:04 PM".
 */
#include "platform/system/time_format.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace platform {
namespace {

// Pads with zeros but never cuts: 5 at two digits gives "05", 123 stays "123".
std::string Digits(int value, int digits)
{
    std::string text = std::to_string(value);
    if (int(text.size()) < digits)
        text.insert(0, std::size_t(digits) - text.size(), '0');
    return text;
}

// Changes ASCII letters only, so the bytes of a multi-byte UTF-8 name pass through whole.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

}  // namespace

TimeFormat CompileTimeFormat(const std::string& format, std::string am, std::string pm)
{
    TimeFormat f;
    f.am = std::move(am);
    f.pm = std::move(pm);
    // Neighbouring literals grow one piece instead of adding a new one each.
    auto text = [&f](std::string t) {
        if (!f.pieces.empty() && f.pieces.back().part == TimeFormat::Part::Text)
            f.pieces.back().text += t;
        else
            f.pieces.push_back({TimeFormat::Part::Text, 0, std::move(t)});
    };
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == '\'') {
            // Quoted text stands as it is; two quotes, inside or out, make one.
            if (i + 1 < format.size() && format[i + 1] == '\'') {
                text("'");
                i += 2;
                continue;
            }
            std::string quoted;
            // A quote left open runs to the end of the format.
            for (++i; i < format.size(); ++i) {
                if (format[i] != '\'')
                    quoted += format[i];
                else if (i + 1 < format.size() && format[i + 1] == '\'')
                    quoted += format[++i];
                else
                    break;
            }
            text(std::move(quoted));
            ++i;
            continue;
        }
        using Part = TimeFormat::Part;
        const int digits = run >= 2 ? 2 : 1;
        // A longer run is split: "hhh" becomes a two-digit hour and then a one-digit one.
        const std::size_t taken = std::min<std::size_t>(run, 2);
        switch (c) {
        case 'h': f.pieces.push_back({Part::Hour, digits, {}}); break;
        case 'H': f.pieces.push_back({Part::Hour24, digits, {}}); break;
        case 'm': f.pieces.push_back({Part::Minute, digits, {}}); break;
        case 's': f.pieces.push_back({Part::Second, digits, {}}); break;
        case 'A':
        case 'a': {
            const bool pair = i + 1 < format.size() && (format[i + 1] == 'P' || format[i + 1] == 'p');
            f.pieces.push_back({c == 'A' ? Part::AmPm : Part::AmPmLower, 0, {}});
            // Kept for the whole format, since the marker may come after an hour already compiled.
            f.twelveHours = true;
            i += pair ? 2 : 1;
            continue;
        }
        default:
            // The letter still goes in as text, but the result is no longer fit for FormatTime.
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                f.understood = false;
            text(std::string(1, c));
            i += 1;
            continue;
        }
        i += taken;
    }
    return f;
}

std::string FormatTime(const TimeFormat& f, int hour, int minute, int second)
{
    using Part = TimeFormat::Part;
    std::string out;
    for (const TimeFormat::Piece& p : f.pieces) {
        switch (p.part) {
        case Part::Text: out += p.text; break;
        // On twelve hours, 0 and 12 both show 12, and 13 shows 1.
        case Part::Hour: out += Digits(f.twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour, p.digits); break;
        case Part::Hour24: out += Digits(hour, p.digits); break;
        case Part::Minute: out += Digits(minute, p.digits); break;
        case Part::Second: out += Digits(second, p.digits); break;
        case Part::AmPm: out += Upper(hour < 12 ? f.am : f.pm); break;
        case Part::AmPmLower: out += Lower(hour < 12 ? f.am : f.pm); break;
        }
    }
    return out;
}

}  // namespace platform
