// The analogue clock's point tables for the clock window's client area.
#include <gtest/gtest.h>

#include "clock/form1.h"

namespace tokibako {
namespace {

TEST(DialTables, PassThroughTheQuartersOfBothEllipses)
{
    // Index 0 is the top and the points run clockwise, with 60 repeating 0. The outer x values are
    // 825 plus or minus 602; the inner ellipse's middle row is 583, not 585.
    const DialTables t = MakeDialTables(1770, 1200);
    const struct {
        int k, x, y;
    } outer[] = {{0, 825, 0}, {15, 1427, 585}, {30, 825, 1170}, {45, 223, 585}, {60, 825, 0}},
      inner[] = {{0, 825, 200}, {15, 1225, 583}, {30, 825, 966}, {45, 425, 583}, {60, 825, 200}};
    for (const auto& p : outer) {
        EXPECT_EQ(t.outerX[p.k], p.x) << "outer " << p.k;
        EXPECT_EQ(t.outerY[p.k], p.y) << "outer " << p.k;
    }
    for (const auto& p : inner) {
        EXPECT_EQ(t.innerX[p.k], p.x) << "inner " << p.k;
        EXPECT_EQ(t.innerY[p.k], p.y) << "inner " << p.k;
    }
}

// The hour within twelve counts five steps and each full ten minutes one more: 3:30 gives 15 + 3 =
// 18, and 11:55 gives 55 + 5 = 60, the tables' last entry.
TEST(HourHandIndex, OneStepEveryTenMinutes)
{
    const struct {
        int h, m, index;
    } cases[] = {{0, 0, 0}, {3, 30, 18}, {11, 55, 60}, {23, 55, 60}, {14, 9, 10}, {14, 10, 11}, {12, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HourHandIndex(c.h, c.m), c.index) << c.h << ":" << c.m;
}

}  // namespace
}  // namespace tokibako
