// The creature: its walk, its drawing, its three commands and the wait they use.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/datetime.h"
#include "platform/timer.h"
#include "test_settings_fixture.h"

namespace tokibako {
namespace {

using namespace tokibako::testing;
namespace seams = platform::seams;

// A tick count that runs with the real clock from the given value on.
std::function<std::uint32_t()> TicksFrom(std::uint32_t origin)
{
    // The steady clock keeps a change of the system time out of the count. The unsigned sum wraps
    // by itself: from 0xFFFFFFFF - 300 it reaches 0 after 301 ms.
    const auto zero = std::chrono::steady_clock::now();
    return [origin, zero] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - zero);
        return std::uint32_t(origin + std::uint32_t(ms.count()));
    };
}

// Whether anything but the back colour lies in the 8 x 8 pixels at a creature position.
bool DrawnAt(Form1& form, int x, int y)
{
    // Positions are in twips, 15 to a pixel, so a creature at x 45 is looked for in pixel columns
    // 3 to 10.
    platform::Surface& s = form.surface();
    for (int py = y / 15; py < y / 15 + 8; ++py)
        for (int px = x / 15; px < x / 15 + 8; ++px)
            if (s.PixelAt(px, py) != s.BackColor())
                return true;
    return false;
}

class Creature : public ClockWindowTest {
protected:
    // The menu command toggles, so this shows the creature only because Start leaves it hidden.
    Clock StartShown()
    {
        auto form = Start();
        form->menuCcchiVis_Click();
        return form;
    }
};

// The direction is round(3 r), ties to even: 1/6 gives up, 5/6 gives left.
TEST_F(Creature, OneStepPerTickInTheDirectionDrawn)
{
    // Traced for 0.17: 3 r is 0.51, which rounds to 1, right. The last value is the largest float
    // below 1 and still rounds to 3, down. The first and third cases push against the top and left
    // edges, where the creature stays put.
    const struct {
        float r;
        int fromX, fromY, toX, toY;
    } cases[] = {
        {0.1f, 0, 0, 0, 0},           {0.3f, 0, 0, 15, 0},         {0.6f, 0, 0, 0, 0},
        {0.9f, 0, 0, 0, 15},          {0.0f, 30, 30, 30, 15},      {1.0f / 6, 30, 30, 30, 15},
        {0.17f, 30, 30, 45, 30},      {0.5f, 30, 30, 15, 30},      {0.8333333f, 30, 30, 15, 30},
        {0.84f, 30, 30, 30, 45},      {0.99999994f, 30, 30, 30, 45},
    };
    for (const auto& c : cases) {
        auto form = StartShown();
        form->creatureX = std::int16_t(c.fromX);
        form->creatureY = std::int16_t(c.fromY);
        seams::SetRandom([r = c.r] { return r; });
        form->Timer1_Timer();
        EXPECT_EQ(form->creatureX, c.toX) << c.r;
        EXPECT_EQ(form->creatureY, c.toY) << c.r;
        EXPECT_TRUE(DrawnAt(*form, c.toX, c.toY)) << c.r;
    }
}

TEST_F(Creature, StaysInsideTheClientArea)
{
    auto form = StartShown();
    // The limits below follow from this size: the creature takes 8 pixels, 120 twips, so its last
    // positions are 1770 - 120 = 1650 across and 1200 - 120 = 1080 down.
    ASSERT_EQ(form->ScaleWidth(), 1770);
    ASSERT_EQ(form->ScaleHeight(), 1200);
    const struct {
        // 0 is up, 1 right, 2 left and 3 down; other values, here 4 and 255, draw it without
        // moving it.
        std::uint8_t direction;
        int fromX, fromY, toX, toY;
    } cases[] = {
        {1, 1635, 0, 1650, 0},  {1, 1650, 0, 1650, 0},  {3, 0, 1065, 0, 1080}, {3, 0, 1080, 0, 1080},
        {0, 1650, 0, 1650, 0},  {2, 0, 1080, 0, 1080},  {4, 600, 600, 600, 600}, {255, 600, 600, 600, 600},
    };
    for (const auto& c : cases) {
        form->creatureX = std::int16_t(c.fromX);
        form->creatureY = std::int16_t(c.fromY);
        form->DrawCreature(c.direction);
        EXPECT_EQ(form->creatureX, c.toX) << int(c.direction) << " from " << c.fromX << ", " << c.fromY;
        EXPECT_EQ(form->creatureY, c.toY) << int(c.direction) << " from " << c.fromX << ", " << c.fromY;
    }
    platform::Surface& s = form->surface();
    EXPECT_EQ(s.FontName(), "Wingdings");
    EXPECT_EQ(s.FontSize(), 8);
    EXPECT_FALSE(s.FontBold());
    EXPECT_EQ(s.ForeColor(), platform::RGB(127, 127, 127));
}

TEST_F(Creature, HiddenItIsFrozenAndInvisible)
{
    auto form = Start();  // a first run: hidden, its commands disabled
    EXPECT_FALSE(form->menuCcchiVis.Checked());
    EXPECT_FALSE(form->menuCcchiLove.Enabled());
    EXPECT_FALSE(form->menuCcchiFood.Enabled());
    seams::SetRandom([] { return 0.3f; });  // right
    form->Timer1_Timer();
    EXPECT_EQ(form->creatureX, 0);
    EXPECT_FALSE(DrawnAt(*form, 0, 0));

    form->menuCcchiVis_Click();
    EXPECT_TRUE(form->menuCcchiVis.Checked());
    EXPECT_TRUE(form->menuCcchiLove.Enabled());
    EXPECT_TRUE(form->menuCcchiFood.Enabled());
    // Two ticks to the right, 0 to 15 to 30, start from 0 because the hidden tick above did not
    // move it.
    form->Timer1_Timer();
    form->Timer1_Timer();
    EXPECT_EQ(form->creatureX, 30);
    EXPECT_TRUE(DrawnAt(*form, 30, 0));

    form->menuCcchiVis_Click();
    EXPECT_FALSE(form->menuCcchiLove.Enabled());
    EXPECT_FALSE(form->menuCcchiFood.Enabled());
    // The position is kept while the tick redraws the face without the creature, so its old pixels
    // must be gone.
    form->Timer1_Timer();
    EXPECT_EQ(form->creatureX, 30);
    EXPECT_FALSE(DrawnAt(*form, 30, 0));

    // Shown again, it walks on from where it stopped.
    form->menuCcchiVis_Click();
    form->Timer1_Timer();
    EXPECT_EQ(form->creatureX, 45);
}

TEST_F(Creature, HiddenItTouchesNoDrawingSetting)
{
    // The probe values differ from the Wingdings, size 8 and grey that a visible creature sets, so
    // a stray write would show.
    auto form = Start();
    platform::Surface& s = form->surface();
    s.SetFontName("probe");
    s.SetFontSize(20);
    s.SetForeColor(platform::RGB(1, 2, 3));
    form->DrawCreature(1);
    EXPECT_EQ(s.FontName(), "probe");
    EXPECT_EQ(s.FontSize(), 20);
    EXPECT_EQ(s.ForeColor(), platform::RGB(1, 2, 3));
}

// The answer comes after a second of the tick count, and the clock keeps drawing meanwhile.
TEST_F(Creature, PettingAndFeedingAnswerAfterASecond)
{
    const struct {
        void (Form1::*command)();
        const char* text;
    } cases[] = {{&Form1::menuCcchiLove_Click, "よろこんでいる"}, {&Form1::menuCcchiFood_Click, "満足している"}};
    for (const auto& c : cases) {
        auto form = StartShown();
        // The test and the wait read the same count, which lets the elapsed time be compared
        // directly.
        const auto ticks = TicksFrom(5000);
        seams::SetTickCount(ticks);
        int ticksDuringWait = 0;
        bool answeredEarly = false;
        // A tick with the creature shown draws a random number, so this function doubles as a
        // probe: it counts the ticks and notes whether a message box came before one of them.
        seams::SetRandom([&] {
            ++ticksDuringWait;
            answeredEarly |= !seams::MessageBoxes().empty();
            return 0.3f;
        });
        seams::CaptureMessageBoxes(true);
        form->Show();  // a hidden clock does not wake to draw
        form->Timer1.SetEnabled(true);
        const std::uint32_t start = ticks();
        ((*form).*c.command)();
        const std::uint32_t end = ticks();
        // The timer must stop before the counters above go out of scope, because the random
        // function holds references to them and the form outlives them.
        form->Timer1.SetEnabled(false);

        EXPECT_GE(end - start, 1000u) << c.text;
        ASSERT_EQ(seams::MessageBoxes().size(), 1u) << c.text;
        EXPECT_EQ(seams::MessageBoxes()[0].text, c.text);
        EXPECT_EQ(seams::MessageBoxes()[0].title, "謎の生物");
        EXPECT_EQ(seams::MessageBoxes()[0].style, platform::kMsgBoxPlain);
        EXPECT_GT(ticksDuringWait, 0) << c.text;
        EXPECT_FALSE(answeredEarly) << c.text;
        EXPECT_GT(form->creatureX, 0) << c.text;  // it walked during the wait
    }
}

// A command given during the wait runs its own wait and answers first.
TEST_F(Creature, ACommandDuringTheWaitAnswersFirst)
{
    auto form = StartShown();
    seams::SetTickCount(TicksFrom(0));
    int ticksDuringInnerWait = 0;
    bool inInner = false;
    seams::SetRandom([&] {
        // The flag adds 0 or 1, so only ticks during the inner wait count.
        ticksDuringInnerWait += inInner;
        return 0.3f;
    });
    bool given = false;
    platform::Timer user(200, [&] {
        if (given)
            return;
        // Set before the command, since the inner wait lets this 200 ms timer fire again; without
        // the flag each firing would start another nested wait.
        given = true;
        inInner = true;
        form->menuCcchiFood_Click();
        inInner = false;
    });
    user.SetEnabled(true);
    form->Show();  // a hidden clock does not wake to draw
    form->Timer1.SetEnabled(true);
    form->menuCcchiLove_Click();
    form->Timer1.SetEnabled(false);
    user.SetEnabled(false);

    ASSERT_TRUE(given);
    // The inner wait starts at about 200 ms and ends at about 1200, after the outer second is up.
    // The outer one can only go on once the inner call has returned, so its answer comes second.
    ASSERT_EQ(seams::MessageBoxes().size(), 2u);
    EXPECT_EQ(seams::MessageBoxes()[0].text, "満足している");
    EXPECT_EQ(seams::MessageBoxes()[1].text, "よろこんでいる");
    EXPECT_GT(ticksDuringInnerWait, 0);
}

TEST_F(Creature, WaitSpansTheSignChangeAndTheWrapOfTheTickCount)
{
    const struct {
        const char* name;
        // Both origins lie 301 ms before the critical point, where the count turns negative if
        // read as signed or goes back to 0, so a wait of 1000 ms crosses it.
        std::uint32_t origin;
    } cases[] = {{"sign change", 0x7FFFFFFFu - 300}, {"wrap", 0xFFFFFFFFu - 300}};
    struct NeverEnds {};
    auto form = StartShown();
    form->Timer1.SetEnabled(true);  // the clock runs on during the wait
    for (const auto& c : cases) {
        const auto ticks = TicksFrom(c.origin);
        // A wait that has lost count would run forever: give up on it after a long while.
        seams::SetTickCount([ticks, origin = c.origin] {
            const std::uint32_t now = ticks();
            // The unsigned difference stays right across the wrap, so the limit of 30 seconds
            // works for both origins. The exception turns an endless wait into a failed assertion.
            if (now - origin > 30000)
                throw NeverEnds{};
            return now;
        });
        ASSERT_NO_THROW(Wait(1000)) << c.name;
        const std::uint32_t end = ticks();
        EXPECT_GE(std::uint32_t(end - c.origin), 1000u) << c.name;
    }
    form->Timer1.SetEnabled(false);
}

TEST_F(Creature, WaitOfNothingReturnsAtOnce)
{
    // The last value is the lowest 32-bit integer, written as a difference because 2147483648 does
    // not fit an int.
    for (std::int32_t ms : {0, -1, -2147483647 - 1}) {
        int reads = 0;
        seams::SetTickCount([&] {
            // The count stands still here, so a wait for it to advance would hang; one read means
            // the wait returned without looking again.
            ++reads;
            return 4000000000u;
        });
        Wait(ms);
        EXPECT_EQ(reads, 1) << ms;
    }
}

}  // namespace
}  // namespace tokibako
