// Dragging the clock window by its face, with the info window hanging on under it.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "test_settings_fixture.h"

namespace tokibako {
namespace {

using namespace tokibako::testing;
using platform::seams::MouseAction;
using platform::seams::SendMouse;
constexpr int kLeft = platform::kLeftButton;
constexpr int kRight = platform::kRightButton;
constexpr int kMiddle = platform::kMiddleButton;

using Drag = ClockWindowTest;

void ExpectInfoWindowUnder(Form1& form)
{
    ASSERT_TRUE(form.Form2Loaded());
    EXPECT_EQ(form.form2().Left(), form.Left());
    EXPECT_EQ(form.form2().Top(), form.Top() + form.Height());
}

TEST_F(Drag, MovesByTheMouseAndTheInfoWindowFollows)
{
    const struct {
        const char* name;
        bool infoShown;  // false: the info window does not exist yet
        std::vector<std::pair<float, float>> moves;  // client positions of the mouse
    } cases[] = {
        {"one move, no info window yet", false, {{900, 450}}},
        {"one move, info window shown", true, {{900, 450}}},
        // After each move the mouse is at the anchor again: each event moves the window
        // by the mouse's displacement since the one before (+100, -100, +100, +200).
        {"in steps", true, {{700, 350}, {500, 250}, {700, 350}, {800, 400}}},
    };
    for (const auto& c : cases) {
        auto form = Start();
        if (c.infoShown)
            form->menuMemory_Click();
        ASSERT_EQ(form->Form2Loaded(), c.infoShown) << c.name;
        form->Move(3000, 2000);
        SendMouse(*form, MouseAction::Press, kLeft, 600, 300);
        for (const auto& [x, y] : c.moves)
            SendMouse(*form, MouseAction::Move, kLeft, x, y);
        EXPECT_EQ(form->Left(), 3300) << c.name;
        EXPECT_EQ(form->Top(), 2150) << c.name;
        ExpectInfoWindowUnder(*form);
        EXPECT_EQ(form->form2().Visible(), c.infoShown) << c.name;

        SendMouse(*form, MouseAction::Release, kLeft, 600, 300);
        EXPECT_EQ(form->dragging, 0);
        SendMouse(*form, MouseAction::Move, 0, 1200, 600);
        EXPECT_EQ(form->Left(), 3300) << c.name;
        EXPECT_EQ(form->Top(), 2150) << c.name;
    }
}

// The window manager pushes the window while the user drags it: the next mouse move,
// relative to where the window now stands, carries it on from there.
TEST_F(Drag, KeepsTheGrabbedPointWhenPushedDuringADrag)
{
    auto form = Start();
    form->Show();
    form->menuMemory_Click();
    form->Move(3000, 9000);
    SendMouse(*form, MouseAction::Press, kLeft, 600, 300);
    SendMouse(*form, MouseAction::Move, kLeft, 600, 1800);  // asks for top 10500
    platform::seams::MoveByWindowManager(*form, 200, 656);   // keeps it at 656 px
    EXPECT_EQ(form->Top(), 656 * 15);
    ExpectInfoWindowUnder(*form);
    SendMouse(*form, MouseAction::Move, kLeft, 750, 0);
    EXPECT_EQ(form->Left(), 3150);
    EXPECT_EQ(form->Top(), 656 * 15 - 300);
    ExpectInfoWindowUnder(*form);
    SendMouse(*form, MouseAction::Release, kLeft, 750, 0);
}

// A window manager that keeps windows in the work area moves the clock behind the
// program's back: Left and Top follow where it really stands, the info window hangs
// from there, and a drag keeps the grabbed point under the pointer.
TEST_F(Drag, FollowsWhereTheWindowManagerPutsTheWindow)
{
    const struct {
        const char* name;
        float left, top;      // asked for, twips
        int realX, realY;     // where the window manager puts it, pixels
        float shownLeft, shownTop;  // Left and Top afterwards
    } cases[] = {
        {"pushed up from the bottom", 3000, 10500, 200, 656, 3000, 656 * 15},
        {"pushed left and up", 14000, 10500, 900, 600, 900 * 15, 600 * 15},
        {"moved by one pixel", 3000, 2000, 201, 134, 201 * 15, 134 * 15},
        // Within the pixel that was asked for, the position reads as it was set.
        {"on the pixel asked for", 1000.5f, 1001.5f, 67, 67, 1000.5f, 1001.5f},
        {"on the pixel asked for, one axis moved", 1007, 2000, 67, 140, 1007, 140 * 15},
    };
    for (const auto& c : cases) {
        auto form = Start();
        form->Show();
        form->menuMemory_Click();
        form->Move(c.left, c.top);
        platform::seams::MoveByWindowManager(*form, c.realX, c.realY);
        EXPECT_EQ(form->Left(), c.shownLeft) << c.name;
        EXPECT_EQ(form->Top(), c.shownTop) << c.name;
        if (c.shownLeft != c.left || c.shownTop != c.top) {
            SCOPED_TRACE(c.name);
            ExpectInfoWindowUnder(*form);
        }

        // The mouse's client positions are relative to the window as it stands.
        SendMouse(*form, MouseAction::Press, kLeft, 600, 300);
        SendMouse(*form, MouseAction::Move, kLeft, 750, 210);
        EXPECT_EQ(form->Left(), c.shownLeft + 150) << c.name;
        EXPECT_EQ(form->Top(), c.shownTop - 90) << c.name;
        {
            SCOPED_TRACE(c.name);
            ExpectInfoWindowUnder(*form);
        }
        SendMouse(*form, MouseAction::Release, kLeft, 750, 210);
    }
}

// Where the info window goes when a drag brings the clock window's top to a row of
// the screen (1920 x 1080 pixels; the clock window is 86 pixels high, the info window 97).
struct Foot {
    const char* name;
    int clockTop;   // pixels
    int infoTop;    // pixels: clockTop + 86 under it, clockTop - 97 above it
    std::optional<platform::seams::ScreenRect> screen, workArea;  // unless the whole 1920 x 1080 is free
};

void PrintTo(const Foot& f, std::ostream* os) { *os << f.name; }

class InfoWindowAtTheFoot : public ClockWindowTest, public ::testing::WithParamInterface<Foot> {};

TEST_P(InfoWindowAtTheFoot, HangsWhereThereIsRoom)
{
    const Foot& f = GetParam();
    namespace seams = platform::seams;
    const seams::ScreenRect screen = f.screen.value_or(seams::ScreenRect{0, 0, 1920, 1080});
    seams::SetScreens(std::vector<seams::ScreenRect>{screen});
    seams::SetWorkAreas(std::vector<seams::ScreenRect>{f.workArea.value_or(screen)});
    auto form = Start();
    form->menuMemory_Click();
    form->Move(3000, 1500);
    SendMouse(*form, MouseAction::Press, kLeft, 600, 300);
    SendMouse(*form, MouseAction::Move, kLeft, 600, 300 + float(f.clockTop * 15 - 1500));
    SendMouse(*form, MouseAction::Release, kLeft, 600, 300 + float(f.clockTop * 15 - 1500));
    seams::SetWorkAreas(std::nullopt);
    ASSERT_EQ(form->Top(), f.clockTop * 15);
    EXPECT_EQ(form->form2().Left(), form->Left());
    EXPECT_EQ(form->form2().Top(), f.infoTop * 15);
}

INSTANTIATE_TEST_SUITE_P(Drag, InfoWindowAtTheFoot, ::testing::Values(
    Foot{"RoomUnder", 500, 586, std::nullopt, std::nullopt},
    Foot{"JustRoomUnder", 897, 983, std::nullopt, std::nullopt},
    Foot{"APixelShortUnder", 898, 801, std::nullopt, std::nullopt},
    Foot{"OnTheFootOfTheScreen", 994, 897, std::nullopt, std::nullopt},
    Foot{"PartlyBelowTheScreen", 1040, 943, std::nullopt, std::nullopt},
    // A panel along the foot keeps the bottom 40 rows for itself.
    Foot{"ShortOfAPanelAtTheFoot", 850, 936, std::nullopt, platform::seams::ScreenRect{0, 0, 1920, 1040}},
    Foot{"AgainstAPanelAtTheFoot", 880, 783, std::nullopt, platform::seams::ScreenRect{0, 0, 1920, 1040}},
    // A screen too low for either: under it, as ever.
    Foot{"NoRoomAboveEither", 20, 106, platform::seams::ScreenRect{0, 0, 1920, 200}, std::nullopt}),
    [](const ::testing::TestParamInfo<Foot>& info) { return std::string(info.param.name); });

// Through a drag down to the foot of the screen and back up the info window never covers
// the clock window: above it while there is no room under it, under it again after.
TEST_F(Drag, TheInfoWindowGoesAboveAtTheFootAndBackUnderWhenThereIsRoom)
{
    auto form = Start();
    form->menuMemory_Click();
    form->Move(3000, 700 * 15);
    SendMouse(*form, MouseAction::Press, kLeft, 600, 300);
    // Under the clock window's rows 897 and below there is no room for the info window.
    const struct {
        int dy;  // pixels the mouse moves
        bool above;
    } steps[] = {{50, false}, {100, false}, {100, true}, {100, true}, {-150, true}, {-100, false}, {-300, false}};
    // The mouse's place in the window: it moves the window by how far it is from the anchor.
    float y = 300;
    for (const auto& step : steps) {
        y = 300 + float(step.dy * 15);
        SendMouse(*form, MouseAction::Move, kLeft, 600, y);
        const Form2& info = form->form2();
        SCOPED_TRACE(::testing::Message() << "clock at " << form->Top() / 15);
        EXPECT_EQ(info.Left(), form->Left());
        EXPECT_EQ(info.Top(), step.above ? form->Top() - info.Height() : form->Top() + form->Height());
        // The two never share a row.
        EXPECT_TRUE(info.Top() + info.Height() <= form->Top() || info.Top() >= form->Top() + form->Height());
    }
    SendMouse(*form, MouseAction::Release, kLeft, 600, y);
}

TEST_F(Drag, AnchorAndMovesAreThirtyTwoBitFloats)
{
    auto form = Start();
    form->Move(1000.25f, 500.5f);
    form->BeginDrag(10.5f, 20.25f);
    EXPECT_EQ(form->dragging, -1);
    form->DragWindow(25.75f, 19.0f);
    EXPECT_EQ(form->Left(), (25.75f - 10.5f) + 1000.25f);
    EXPECT_EQ(form->Top(), (19.0f - 20.25f) + 500.5f);
    ExpectInfoWindowUnder(*form);
}

TEST_F(Drag, AnyReleaseOnTheSurfaceEndsTheDrag)
{
    for (int button : {kLeft, kRight, kMiddle}) {
        auto form = Start();
        form->OnMouseDown(kLeft, 0, 600, 300);
        form->OnMouseUp(button, 0, 600, 300);
        EXPECT_EQ(form->dragging, 0) << button;
        form->OnMouseMove(0, 0, 900, 450);
        EXPECT_EQ(form->Left(), 0) << button;
    }
}

TEST_F(Drag, RightPressOpensTheMenuWithoutDragging)
{
    auto form = Start();
    SendMouse(*form, MouseAction::Press, kRight, 600, 300);
    EXPECT_EQ(platform::seams::PopupMenus(), std::vector<std::string>{"ﾒﾆｭｰ"});
    SendMouse(*form, MouseAction::Move, kRight, 900, 450);
    SendMouse(*form, MouseAction::Release, kRight, 900, 450);
    EXPECT_EQ(form->Left(), 0);
    EXPECT_EQ(form->Top(), 0);
    EXPECT_FALSE(form->Form2Loaded());
}

TEST_F(Drag, MiddlePressDoesNothing)
{
    auto form = Start();
    SendMouse(*form, MouseAction::Press, kMiddle, 600, 300);
    SendMouse(*form, MouseAction::Move, kMiddle, 900, 450);
    EXPECT_EQ(form->dragging, 0);
    EXPECT_TRUE(platform::seams::PopupMenus().empty());
    EXPECT_EQ(form->Left(), 0);
    SendMouse(*form, MouseAction::Release, kMiddle, 900, 450);
}

// The corner buttons take their own presses: a drag that starts on one moves nothing.
TEST_F(Drag, APressOnEitherButtonDoesNotDrag)
{
    const struct {
        const char* name;
        float x, y;
    } buttons[] = {{"close", 1710, 60}, {"info", 1710, 1140}};
    for (const auto& b : buttons) {
        auto form = Start();
        SendMouse(*form, MouseAction::Press, kLeft, b.x, b.y);
        SendMouse(*form, MouseAction::Move, kLeft, b.x - 600, b.y - 450);
        EXPECT_EQ(form->dragging, 0) << b.name;
        EXPECT_EQ(form->Left(), 0) << b.name;
        EXPECT_EQ(form->Top(), 0) << b.name;
        // A right release leaves both buttons' commands alone.
        SendMouse(*form, MouseAction::Release, kRight, b.x, b.y);
        EXPECT_EQ(platform::seams::EndCount(), 0);
    }
}

}  // namespace
}  // namespace tokibako
