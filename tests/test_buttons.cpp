// The two corner buttons: their faces, the close button and the info-window button.
#include <gtest/gtest.h>

#include <array>

#include "test_settings_fixture.h"

namespace tokibako {
namespace {

using namespace tokibako::testing;
using platform::seams::MouseAction;
using platform::seams::SendMouse;
constexpr int kLeft = platform::kLeftButton;
constexpr int kRight = platform::kRightButton;

using Face = std::array<const char*, 8>;
// The faces as they are to look: W white, S silver, G grey, K black.
const Face kCloseRaised = {"WWWWWWWG", "WKSSSSKG", "WSKSSKSG", "WSSKKSSG",
                           "WSSKKSSG", "WSKSSKSG", "WKSSSSKG", "WGGGGGGG"};
// The cross sits one pixel lower than in the raised face: its rows 1 to 6 become rows 2 to 7, so
// its last two black pixels fall in the bottom border.
const Face kClosePressed = {"GGGGGGGG", "GSSSSSSG", "GKSSSSKG", "GSKSSKSG",
                            "GSSKKSSG", "GSSKKSSG", "GSKSSKSG", "GKGGGGKG"};
const Face kInfoRaised = {"WWWWWWWG", "WSSSSSSG", "WSSSSSSG", "WSKKKKSG",
                          "WSSKKSSG", "WSSSSSSG", "WSSSSSSG", "WGGGGGGG"};
// The mark shifts down by one row here too, from rows 3 and 4 to rows 4 and 5.
const Face kInfoPressed = {"GGGGGGGG", "GSSSSSSG", "GSSSSSSG", "GSSSSSSG",
                           "GSKKKKSG", "GSSKKSSG", "GSSSSSSG", "GGGGGGGG"};

// K has no case of its own, so a mistyped letter in a face would be compared as black too.
platform::Colour ColourOf(char c)
{
    switch (c) {
    case 'W': return platform::RGB(255, 255, 255);
    case 'S': return platform::RGB(192, 192, 192);
    case 'G': return platform::RGB(128, 128, 128);
    default: return platform::RGB(0, 0, 0);
    }
}

::testing::AssertionResult Shows(platform::PictureBox& button, const Face& face)
{
    // Each string is one row, so the row index comes first. The scan stops at the first pixel that
    // differs and reports that one alone.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (button.surface().PixelAt(x, y) != ColourOf(face[y][x]))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                     << std::hex << button.surface().PixelAt(x, y);
    return ::testing::AssertionSuccess();
}

// Client positions of the two buttons, in twips.
constexpr float kCloseX = 1710, kCloseY = 60;
// 1710 is 60 twips in from the client width of 1770, and 1140 is 60 up from the height of 1200. At
// 15 twips a pixel that is 4 pixels from either edge.
constexpr float kInfoX = 1710, kInfoY = 1140;

using Buttons = ClockWindowTest;

TEST_F(Buttons, RaisedFacesAtLoad)
{
    auto form = Start();
    EXPECT_TRUE(Shows(form->Picture3, kCloseRaised));
    EXPECT_TRUE(Shows(form->Picture5, kInfoRaised));
}

TEST_F(Buttons, CloseButtonLooksPressedWhileHeldAndEndsOnRelease)
{
    auto form = Start();
    form->Move(4500, 3000);
    // The right button goes first, while the program still runs: holding it must leave the face
    // raised, and letting it go must not end the program.
    SendMouse(*form, MouseAction::Press, kRight, kCloseX, kCloseY);
    EXPECT_TRUE(Shows(form->Picture3, kCloseRaised));
    SendMouse(*form, MouseAction::Release, kRight, kCloseX, kCloseY);
    EXPECT_EQ(platform::seams::EndCount(), 0);

    SendMouse(*form, MouseAction::Press, kLeft, kCloseX, kCloseY);
    EXPECT_TRUE(Shows(form->Picture3, kClosePressed));
    EXPECT_TRUE(Shows(form->Picture5, kInfoRaised));
    // The release as the button reports it: the program ends inside the handler.
    EXPECT_THROW(form->Picture3.onMouseUp(kLeft, 0, 60, 60), platform::seams::EndCalled);
    EXPECT_EQ(platform::seams::EndCount(), 1);
    const Bytes saved = ReadSettings();
    ASSERT_EQ(saved.size(), 29u);
    // The position is stored low byte first: 4500 is 148 + 17 * 256.
    EXPECT_EQ(saved[0] | saved[1] << 8, 4500);
    EXPECT_EQ(saved[2] | saved[3] << 8, 3000);
}

TEST_F(Buttons, TwoClicksOnTheInfoButtonToggleTheInfoWindowTwice)
{
    for (bool shownAtStart : {false, true}) {
        auto form = Start();
        if (shownAtStart)
            form->menuMemory_Click();
        for (int click = 1; click <= 2; ++click) {
            SendMouse(*form, MouseAction::Press, kLeft, kInfoX, kInfoY);
            EXPECT_TRUE(Shows(form->Picture5, kInfoPressed)) << click;
            SendMouse(*form, MouseAction::Release, kLeft, kInfoX, kInfoY);
            EXPECT_TRUE(Shows(form->Picture5, kInfoRaised)) << click;
            // Each click flips the state. From hidden, click 1 gives false != true, shown, and
            // click 2 gives false != false, hidden again.
            const bool shown = shownAtStart != (click == 1);
            EXPECT_EQ(form->menuMemory.Checked(), shown) << click;
            // Hiding does not unload the info window, so this and the position checks below hold
            // after a hiding click as well.
            ASSERT_TRUE(form->Form2Loaded());
            EXPECT_EQ(form->form2().Visible(), shown) << click;
            EXPECT_EQ(form->form2().Left(), form->Left());
            EXPECT_EQ(form->form2().Top(), form->Top() + form->Height());
        }
    }
}

TEST_F(Buttons, RightClickOnTheInfoButtonDoesNothing)
{
    auto form = Start();
    SendMouse(*form, MouseAction::Press, kRight, kInfoX, kInfoY);
    EXPECT_TRUE(Shows(form->Picture5, kInfoRaised));
    SendMouse(*form, MouseAction::Release, kRight, kInfoX, kInfoY);
    EXPECT_FALSE(form->menuMemory.Checked());
    EXPECT_FALSE(form->Form2Loaded());
    EXPECT_TRUE(platform::seams::PopupMenus().empty());
}

}  // namespace
}  // namespace tokibako
