// The texts that the toolkit adds of its own accord are Japanese like the rest of the
// program, whatever the locale the program runs in (these tests run in the C locale).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/form2.h"
#include "platform/scrollbar.h"
#include "test_info_fixture.h"

namespace tokibako::testing {
namespace {

namespace seams = platform::seams;

bool IsAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

class ToolkitTexts : public InfoWindowTest {};

// A right click on the page switcher opens the toolkit's menu of scrolling commands.
TEST_F(ToolkitTexts, TheScrollBarsMenuIsJapanese)
{
    const std::vector<std::string> captions = seams::ScrollBarMenuCaptions(info().HScroll1);
    // Scroll here; left edge, right edge; page left, page right; scroll left, scroll right.
    ASSERT_EQ(captions.size(), 7u);
    for (const std::string& caption : captions)
        EXPECT_FALSE(IsAscii(caption)) << caption;
    EXPECT_EQ(captions[0], "ここにスクロール");
}

}  // namespace
}  // namespace tokibako::testing
