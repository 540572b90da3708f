// The calendar page: the month as a sheet of eight columns and nine rows over the
// whole window, Sundays red, Saturdays blue, today on a yellow mark.
#include "info/form2.h"
#include "platform/datetime.h"
#include "platform/types.h"

namespace tokibako {

namespace {
constexpr platform::Colour kRed = platform::RGB(255, 0, 0);
constexpr platform::Colour kBlue = platform::RGB(0, 0, 255);
using platform::kBlack;
constexpr platform::Colour kYellow = platform::RGB(255, 255, 0);

// The weekday initials, Sunday first.
constexpr const char* kWeekdayInitials[7] = {"日", "月", "火", "水", "木", "金", "土"};

platform::Colour ColumnColour(int column)
{
    return column == 0 ? kRed : column == 6 ? kBlue : kBlack;
}
}  // namespace

void Form2::Calender(std::int16_t& yr, std::int16_t& mo)
{
    // The grid comes from the outer size, frame included.
    cellWidth = Width() / 8;
    cellHeight = Height() / 9;
    halfCellWidth = cellWidth / 2;
    halfCellHeight = cellHeight / 2;

    if (mo == 13) {
        mo = 1;
        yr = std::int16_t(yr + 1);
    } else if (mo == 0) {
        mo = 12;
        yr = std::int16_t(yr - 1);
    }
    firstWeekday = WeekdayOfFirst(yr, mo);
    dayCount = DaysInMonth(yr, mo);

    // The mark goes down first, so that today's number lies on top of it.
    std::int16_t today = std::int16_t(platform::Now().day);
    MarkToday(today);

    platform::Surface& s = surface();
    for (int c = 0; c <= 6; ++c) {
        s.SetForeColor(ColumnColour(c));
        PrintAt(float(c) * cellWidth + halfCellWidth, halfCellHeight, kWeekdayInitials[c]);
    }
    for (int d = 1; d <= dayCount; ++d) {
        const int g = firstWeekday + d - 2;
        const int column = g % 7;
        const int row = g / 7 + 1;
        s.SetForeColor(ColumnColour(column));
        PrintAt(float(column) * cellWidth + halfCellWidth - 30, float(row) * cellHeight + halfCellHeight,
                platform::FormatAtAt(d));
    }
}

void Form2::MarkToday(std::int16_t& n)
{
    if (n > dayCount || n < 1)
        return;
    const float w = surface().TextWidth("1");
    const int g = firstWeekday + n - 2;
    const int column = g % 7;
    const int row = g / 7 + 1;
    const float x = float(column) * cellWidth + halfCellWidth - w / 3;
    const float y = float(row) * cellHeight + halfCellHeight;
    surface().FilledBox(x - 15, y, 165, 120, kYellow);
}

void Form2::PrintAt(float x, float y, const std::string& text)
{
    platform::Surface& s = surface();
    s.SetCurrentX(x);
    s.SetCurrentY(y);
    s.Print(text);
}

std::int16_t Form2::WeekdayOfFirst(std::int16_t yr, std::int16_t mo)
{
    return std::int16_t(platform::Weekday(platform::DateSerial(yr, mo, 1)));
}

std::int16_t Form2::DaysInMonth(std::int16_t yr, std::int16_t mo)
{
    if (mo == 12)
        return 31;
    return std::int16_t(platform::DateSerial(yr, mo + 1, 1) - platform::DateSerial(yr, mo, 1));
}

}  // namespace tokibako
