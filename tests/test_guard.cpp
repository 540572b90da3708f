// A second start while the program runs: the guard's box, and nothing else of the start.
#include <gtest/gtest.h>

#include "test_settings_fixture.h"

namespace tokibako::testing {
namespace {

class Guard : public ClockWindowTest {};

TEST_F(Guard, ASecondStartShowsTheWarningAndEndsWithoutTouchingTheFile)
{
    const Bytes saved = Words({1500, 1500, 0, 0, 0, 0, -1, -1, 7, -1, 0, 0, -1, -1}, 2);
    const struct {
        const char* what;
        bool fileExists;
    } cases[] = {{"a saved record", true}, {"no file yet", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fileExists)
            WriteSettings(saved);
        else
            fs::remove(SettingsFile());
        platform::seams::SetPrevInstance(true);
        platform::seams::MessageBoxes().clear();
        Clock form(new Form1);
        EXPECT_THROW(form->Form_Load(), platform::seams::EndCalled);
        ASSERT_EQ(platform::seams::MessageBoxes().size(), 1u);
        EXPECT_EQ(platform::seams::MessageBoxes()[0].text, "すでに起動しています");
        EXPECT_EQ(platform::seams::MessageBoxes()[0].title, "二重起動！");
        EXPECT_EQ(platform::seams::MessageBoxes()[0].style, 48);
        EXPECT_FALSE(form->Visible());
        EXPECT_FALSE(form->Form2Loaded());
        EXPECT_FALSE(platform::seams::ShownNotifyIcon(form->hWnd(), 1));
        if (c.fileExists)
            EXPECT_EQ(ReadSettings(), saved);
        else
            EXPECT_FALSE(fs::exists(SettingsFile()));
        EXPECT_EQ(fs::directory_iterator(folder) == fs::directory_iterator(), !c.fileExists);
    }
}

}  // namespace
}  // namespace tokibako::testing
