// The calendar page: which cells of the grid hold which days in which colours, and
// where today's mark lies.
#include <gtest/gtest.h>

#include <cmath>

#include "test_info_fixture.h"

namespace tokibako::testing {
namespace {

// The grid of eight columns and nine rows over the outer size, 1860 x 1455 twips.
constexpr float kCellWidth = 1860.0f / 8;
constexpr float kCellHeight = 1455.0f / 9;

int Px(double twips)
{
    return int(std::nearbyint(twips / 15));
}

// The cell-sized box where the text of a cell starts: day numbers start 30 twips left
// of their column's initial.
PixelBox TextCell(int column, int row, float shift)
{
    const double x = column * kCellWidth + kCellWidth / 2 + shift;
    const double y = row * kCellHeight + kCellHeight / 2;
    return PixelBox{Px(x), Px(y), Px(x + kCellWidth), Px(y + kCellHeight)};
}
PixelBox DayCell(int index) { return TextCell(index % 7, index / 7 + 1, -30); }
PixelBox InitialCell(int column) { return TextCell(column, 0, 0); }

Colour ColumnColour(int column)
{
    return column == 0 ? kRed : column == 6 ? kBlue : kBlack;
}

class CalendarPage : public InfoWindowTest {
protected:
    Snapshot Draw(std::int16_t yr, std::int16_t mo)
    {
        info().surface().Cls();
        info().Calender(yr, mo);
        return Shot();
    }
};

struct MonthCase {
    std::int16_t yr, mo;
    int firstColumn;  // of day 1, Sunday = 0
    int days;
};

TEST_F(CalendarPage, EveryDayInItsCellInItsColumnsColour)
{
    const MonthCase cases[] = {
        {2000, 1, 6, 31},   // a Saturday: day 1 in row 1 column 6, day 31 in row 6 column 1
        {2000, 2, 2, 29},   // a Tuesday in a leap year
        {2001, 2, 4, 28},   // a Thursday
        {2000, 12, 5, 31},  // December, a Friday
        {2000, 10, 0, 31},  // a Sunday: day 1 in the first cell
        {2026, 2, 0, 28},   // a Sunday February that fills exactly four rows
    };
    for (const auto& c : cases) {
        const Snapshot shot = Draw(c.yr, c.mo);
        for (int g = 0; g < 42; ++g) {
            const int column = g % 7;
            const PixelBox cell = DayCell(g);
            const bool holdsADay = g >= c.firstColumn && g < c.firstColumn + c.days;
            for (Colour colour : {kRed, kBlue, kBlack}) {
                const bool expected = holdsADay && colour == ColumnColour(column);
                EXPECT_EQ(CountPixels(shot, colour, cell) > 0, expected)
                    << c.yr << "/" << c.mo << " cell " << g << " colour " << std::hex << colour;
            }
        }
    }
}

TEST_F(CalendarPage, WeekdayInitialsInTheColoursOfTheirColumns)
{
    const Snapshot shot = Draw(2000, 1);
    for (int column = 0; column < 7; ++column)
        for (Colour colour : {kRed, kBlue, kBlack})
            EXPECT_EQ(CountPixels(shot, colour, InitialCell(column)) > 0, colour == ColumnColour(column))
                << "column " << column;
}

TEST_F(CalendarPage, DaysOneToNineLeaveTheTensPlaceBlank)
{
    const Snapshot shot = Draw(2000, 1);
    const int charWidth = int(info().surface().TextWidth("0")) / 15;
    for (int day = 1; day <= 31; ++day) {
        const int g = 6 + day - 1;
        PixelBox tens = DayCell(g);
        tens.x1 = tens.x0 + charWidth;
        const int ink = CountPixels(shot, ColumnColour(g % 7), tens);
        EXPECT_EQ(ink > 0, day >= 10) << "day " << day;
    }
}

TEST_F(CalendarPage, MonthThirteenAndZeroRollIntoTheNeighbouringYears)
{
    const struct {
        std::int16_t yr, mo, drawnYr, drawnMo;
    } cases[] = {{2000, 13, 2001, 1}, {2000, 0, 1999, 12}};
    for (const auto& c : cases) {
        std::int16_t yr = c.yr, mo = c.mo;
        info().surface().Cls();
        info().Calender(yr, mo);
        const Snapshot rolled = Shot();
        EXPECT_EQ(yr, c.drawnYr) << c.yr << "/" << c.mo;
        EXPECT_EQ(mo, c.drawnMo) << c.yr << "/" << c.mo;
        EXPECT_TRUE(rolled == Draw(c.drawnYr, c.drawnMo)) << c.yr << "/" << c.mo;
    }
}

TEST_F(CalendarPage, TodaysMarkIsOnTheVeryFirstDrawingUnderTodaysNumber)
{
    SetToday(2000, 1, 15);  // a Saturday: row 3, column 6
    info().HScroll1.SetValue(1);
    const Snapshot shot = Shot();

    // x = column x cellWidth + halfCellWidth - (width of "1") / 3, y = row x cellHeight + halfCellHeight;
    // the box starts 15 twips left of x and is 165 x 120 twips.
    const double one = info().surface().TextWidth("1");
    const double x = 6 * kCellWidth + kCellWidth / 2 - one / 3 - 15;
    const double y = 3 * kCellHeight + kCellHeight / 2;
    const PixelBox mark{Px(x), Px(y), Px(x + 165), Px(y + 120)};
    const PixelBox found = BoundsOf(shot, kYellow, Everywhere(shot));
    EXPECT_EQ(found.x0, mark.x0);
    EXPECT_EQ(found.y0, mark.y0);
    EXPECT_EQ(found.x1, mark.x1);
    EXPECT_EQ(found.y1, mark.y1);
    // The number is drawn after the mark, so it shows on top of it.
    EXPECT_GT(CountPixels(shot, kBlue, mark), 0);
}

TEST_F(CalendarPage, NoMarkForADayOutsideTheMonth)
{
    SetToday(2000, 1, 31);
    EXPECT_EQ(CountPixels(Draw(2001, 2), kYellow, Everywhere(Shot())), 0) << "31 February";

    const struct {
        std::int16_t n;
        bool marked;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {28, true}, {29, false}, {31, false}};
    for (const auto& c : cases) {
        Draw(2001, 2);
        std::int16_t n = c.n;
        info().MarkToday(n);
        const Snapshot shot = Shot();
        EXPECT_EQ(CountPixels(shot, kYellow, Everywhere(shot)) > 0, c.marked) << "day " << c.n;
    }
}

}  // namespace
}  // namespace tokibako::testing
