// The persistent drawing surface: the pen, printing and what stays drawn.
#include <gtest/gtest.h>

#include "platform/surface.h"

namespace {

using platform::RGB;

// Tests what a 40 by 40 pixel surface holds after printing, drawing and clearing. The fixture
// gives each test a fresh grey surface with a black pen and a 9 point font, and the tests read the
// result back through PixelAt or from the position of the pen. Positions are set in twips, 15 to a
// pixel, while PixelAt counts whole pixels, so 300 twips is pixel 20.
class SurfaceTest : public ::testing::Test {
protected:
    platform::Surface s{40, 40, RGB(200, 200, 200)};
    void SetUp() override
    {
        s.SetFontName("ＭＳ ゴシック");
        s.SetFontSize(9);
        s.SetForeColor(RGB(0, 0, 0));
    }
    // Scans a rectangle in pixels, right and bottom excluded, for pure black; other shades do not
    // count, so the fore colour must still be the black that SetUp sets.
    bool InkIn(int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (s.PixelAt(x, y) == RGB(0, 0, 0))
                    return true;
        return false;
    }
};

TEST_F(SurfaceTest, PrintEndsItsLineAndCrLfStartsNewOnes)
{
    const float line = s.TextHeight("A");
    EXPECT_EQ(line, 12 * 15.0f) << "9 points at 96 dpi are 12 pixels";
    s.SetCurrentX(150);
    s.SetCurrentY(30);
    s.Print("A");
    EXPECT_EQ(s.CurrentX(), 0);
    EXPECT_EQ(s.CurrentY(), 30 + line);
    // The break inside the text and the end of Print each move the pen down: A took one line, B
    // and C take two more.
    s.Print("B\r\nC");
    EXPECT_EQ(s.CurrentY(), 30 + 3 * line);
    EXPECT_EQ(s.TextHeight("B\r\nC"), 2 * line);
}

TEST_F(SurfaceTest, ClsErasesAndPutsThePenAtTheCorner)
{
    s.SetCurrentX(300);
    s.SetCurrentY(300);
    s.Print("X");
    EXPECT_TRUE(InkIn(20, 20, 40, 40));
    s.Cls();
    EXPECT_EQ(s.CurrentX(), 0);
    EXPECT_EQ(s.CurrentY(), 0);
    EXPECT_FALSE(InkIn(0, 0, 40, 40));
    // Text printed right after clearing starts at the top-left corner.
    s.Print("X");
    EXPECT_TRUE(InkIn(0, 0, 8, 12));
    EXPECT_FALSE(InkIn(10, 12, 40, 40));
}

TEST_F(SurfaceTest, DrawingStaysUntilCleared)
{
    s.FilledBox(0, 0, 150, 150, RGB(255, 0, 0));
    for (int i = 0; i < 600; ++i) {  // far more drawing than one face
        s.SetCurrentX(0);
        s.SetCurrentY(300);
        s.Line(450, 300);
    }
    EXPECT_EQ(s.PixelAt(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(s.PixelAt(9, 9), RGB(255, 0, 0)) << "150 twips are 10 pixels";
    EXPECT_EQ(s.PixelAt(10, 10), RGB(200, 200, 200));
    EXPECT_EQ(s.PixelAt(15, 20), RGB(0, 0, 0));
    EXPECT_EQ(s.CurrentX(), 450);
}

TEST_F(SurfaceTest, PrintDrawsNoBackground)
{
    s.FilledBox(0, 0, 600, 600, RGB(0, 0, 255));
    s.SetForeColor(RGB(255, 255, 255));
    s.Print("I");
    int blue = 0, white = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 6; ++x) {
            blue += s.PixelAt(x, y) == RGB(0, 0, 255);
            white += s.PixelAt(x, y) == RGB(255, 255, 255);
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(blue, white);
}

}  // namespace
