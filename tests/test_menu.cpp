// The menu of the clock window: its tree, its switches, always on top, the info window,
// minimise-all and the launcher.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "info/form2.h"
#include "platform/launcher.h"
#include "platform/seams/seams.h"
#include "platform/user32.h"
#include "test_eventually.h"
#include "test_temp_folder.h"

namespace tokibako {
namespace {

namespace fs = std::filesystem;
namespace seams = platform::seams;

// The stream is a temporary that closes at the end of its statement, so the script is complete and
// no longer open for writing before it is made executable. Linux refuses to run a file that is
// still open for writing.
void WriteProgram(const fs::path& path, const std::string& script)
{
    std::ofstream(path) << "#!/bin/sh\n" << script;
    fs::permissions(path, fs::perms::owner_all);
}

// True only if the process has no child at all, running or finished. With WNOHANG a running child
// gives 0 and a finished one gives its pid, and both count as a child left. Asking also reaps a
// finished child, so a second call may give a different answer.
bool NoChildLeft()
{
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seams::RecordWindowPos(true);
        seams::CaptureMinimizeAll(true);
        seams::CaptureProgramStarts(true);
        seams::CaptureMessageBoxes(true);
        form = std::make_unique<Form1>();
    }
    void TearDown() override
    {
        // The window goes before the captures are switched off, so whatever it does while closing
        // is still captured.
        form.reset();
        seams::RecordWindowPos(false);
        seams::CaptureMinimizeAll(false);
        seams::CaptureProgramStarts(false);
        seams::CaptureMessageBoxes(false);
        seams::SetProgramFolder(std::nullopt);
    }

    // The items a person can choose, depth first in menu order: submenu titles are walked into but
    // not listed, and separators are skipped. The pointers belong to the form and end with it.
    std::vector<platform::MenuItem*> Leaves() const
    {
        std::vector<platform::MenuItem*> leaves;
        std::function<void(platform::MenuItem&)> walk = [&](platform::MenuItem& item) {
            for (platform::MenuItem* child : item.Items())
                if (!child->Items().empty())
                    walk(*child);
                else if (!child->IsSeparator())
                    leaves.push_back(child);
        };
        walk(form->menuTray);
        return leaves;
    }
    // The marks in the order of Leaves(), so two results can be compared place by place to see
    // whether any switch changed.
    std::vector<bool> Checks() const
    {
        std::vector<bool> checks;
        for (platform::MenuItem* item : Leaves())
            checks.push_back(item->Checked());
        return checks;
    }

    std::unique_ptr<Form1> form;
};

// The tree as an outline: two blanks a level, "*" for a switch, "+" for a check mark.
std::string Outline(const platform::MenuItem& item, int depth = 0)
{
    std::string text = std::string(2 * depth, ' ') + (item.Checkable() ? "*" : "") + (item.Checked() ? "+" : "") +
                       item.Caption() + "\n";
    for (const platform::MenuItem* child : item.Items())
        text += Outline(*child, depth + 1);
    return text;
}

TEST_F(MenuTest, TheTreeAsDesigned)
{
    // No line here has a "+", so this also checks that a new form starts with every mark off.
    EXPECT_EQ(Outline(form->menuTray),
              "ﾒﾆｭｰ\n"
              "  表示\n"
              "    時刻\n"
              "      *12時間表記\n"
              "      *24時間表記\n"
              "      -\n"
              "      *表示しない\n"
              "      -\n"
              "      *ｱﾅﾛｸﾞ時計\n"
              "    *日付\n"
              "    *.beat\n"
              "    *稼動時間\n"
              "    -\n"
              "    *常に手前に表示\n"
              "    -\n"
              "    全ｳｲﾝﾄﾞｳ最小化\n"
              "  謎の装飾\n"
              "    *謎の背景\n"
              "    謎の生物\n"
              "      なでる\n"
              "      食事\n"
              "      -\n"
              "      *表示する\n"
              "  簡易 ﾗﾝﾁｬ\n"
              "    @kei\n"
              "    ﾍﾟｲﾝﾄ\n"
              "    ﾒﾓ帳\n"
              "    電卓\n"
              "  -\n"
              "  *情報ｳｲﾝﾄﾞｳ\n"
              "  -\n"
              "  終了\n");
}

TEST_F(MenuTest, EveryCommandItemHasItsCommand)
{
    for (platform::MenuItem* item : Leaves())
        EXPECT_TRUE(item->onClick) << item->Caption();
}

TEST_F(MenuTest, DisplaySwitchesFlipTheirOwnMarkAndNothingElse)
{
    for (platform::MenuItem* item : {&form->menuAnalogue, &form->menuDate, &form->menuWebTime, &form->menuWinTime,
                                     &form->menuBack, &form->menuTimeInVis}) {
        const std::vector<bool> before = Checks();
        const bool was = item->Checked();
        item->Click();
        EXPECT_EQ(item->Checked(), !was) << item->Caption();
        // Putting the mark back directly, without a click, leaves only side effects to be seen: if
        // the click had changed another item, the whole list would now differ from the one before.
        item->SetChecked(was);
        EXPECT_EQ(Checks(), before) << item->Caption();
        item->Click();
        item->Click();
        EXPECT_EQ(Checks(), before) << item->Caption();
    }
    EXPECT_TRUE(seams::WindowPosCalls().empty());
    EXPECT_FALSE(form->Form2Loaded());
}

TEST_F(MenuTest, EitherHourItemSwitchesToTheOtherForm)
{
    // Each item is tried from the same start, the 12-hour form. A click swaps the two marks
    // whichever item it lands on, so clicking the form already in use switches away from it.
    for (platform::MenuItem* clicked : {&form->menuTimeAMPM, &form->menuTime24}) {
        form->menuTimeAMPM.SetChecked(true);
        form->menuTime24.SetChecked(false);
        clicked->Click();
        EXPECT_FALSE(form->menuTimeAMPM.Checked()) << clicked->Caption();
        EXPECT_TRUE(form->menuTime24.Checked()) << clicked->Caption();
        clicked->Click();
        EXPECT_TRUE(form->menuTimeAMPM.Checked()) << clicked->Caption();
        EXPECT_FALSE(form->menuTime24.Checked()) << clicked->Caption();
    }
}

TEST_F(MenuTest, AlwaysOnTopTakesTheClockWindowFirstAndMakesTheInfoWindowHidden)
{
    // The starting mark is set by hand so that the first click is known to turn it on and the
    // second to turn it off.
    form->menuTop.SetChecked(false);
    form->menuTop.Click();
    EXPECT_TRUE(form->menuTop.Checked());
    ASSERT_TRUE(form->Form2Loaded());
    EXPECT_FALSE(form->form2().Visible());
    form->menuTop.Click();
    EXPECT_FALSE(form->menuTop.Checked());

    const std::uint32_t clock = form->hWnd(), info = form->form2().hWnd();
    const auto& calls = seams::WindowPosCalls();
    // A fatal check, because the loop below uses the call's number as an index into the four
    // expected entries.
    ASSERT_EQ(calls.size(), 4u);
    const std::pair<std::uint32_t, std::int32_t> expected[] = {
        {clock, platform::HWND_TOPMOST},
        {info, platform::HWND_TOPMOST},
        {clock, platform::HWND_NOTOPMOST},
        {info, platform::HWND_NOTOPMOST},
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].hWnd, expected[i].first) << i;
        EXPECT_EQ(calls[i].insertAfter, expected[i].second) << i;
        EXPECT_EQ(calls[i].flags, platform::SWP_NOMOVE | platform::SWP_NOSIZE) << i;
        // The four values joined with "|" give 0 only if each of them is 0.
        EXPECT_EQ(calls[i].x | calls[i].y | calls[i].cx | calls[i].cy, 0) << i;
    }
}

TEST_F(MenuTest, TheBandIsAskedOfTheWindowItselfOnlyForTheTwoBandValues)
{
    seams::RecordWindowPos(false);
    form->menuTop.SetChecked(false);
    form->menuTop.Click();  // the hidden info window takes the band too
    EXPECT_NE(form->MakeTopmost(form->form2()), 0);
    EXPECT_NE(form->MakeNotTopmost(*form), 0);
    // An insertAfter of 0 is neither of the two band values, so the call has to report failure
    // even though the window is real.
    EXPECT_EQ(platform::SetWindowPos(form->hWnd(), 0, 0, 0, 0, 0, 3), 0);
    EXPECT_EQ(platform::SetWindowPos(0xFFFF, platform::HWND_TOPMOST, 0, 0, 0, 0, 3), 0);
    EXPECT_EQ(platform::SetForegroundWindow(0xFFFF), 0);
    EXPECT_NE(platform::SetForegroundWindow(form->hWnd()), 0);
}

TEST_F(MenuTest, TheInfoWindowSwitchCreatesPlacesAndShowsIt)
{
    form->Show();
    form->menuMemory.SetChecked(false);
    ASSERT_FALSE(form->Form2Loaded());
    form->menuMemory.Click();
    EXPECT_TRUE(form->menuMemory.Checked());
    ASSERT_TRUE(form->Form2Loaded());
    EXPECT_TRUE(form->form2().Visible());
    EXPECT_EQ(form->form2().Left(), form->Left());
    // The info window stands directly under the clock window, its top edge at the clock's bottom
    // edge and the left edges in line.
    EXPECT_EQ(form->form2().Top(), form->Top() + form->Height());
    form->menuMemory.Click();
    EXPECT_FALSE(form->menuMemory.Checked());
    EXPECT_FALSE(form->form2().Visible());
    // The switch sets the window to the mark, whatever the window was.
    form->form2().Show();
    // The window is shown while the mark is off. The first click sets the mark and the window
    // stays shown; the second clears it and hides the window. A command that merely flipped the
    // window's visibility would hide it first and end with it shown.
    form->menuMemory.Click();
    form->menuMemory.Click();
    EXPECT_FALSE(form->form2().Visible());
}

// A right click during every wait opens the menu inside the command that waits, and a
// click that closes a menu opens the next one inside the first: however many such clicks
// come, the menus open inside one another only a few deep.
TEST_F(MenuTest, MenusOpenedInsideOneAnotherGoOnlyAFewDeep)
{
    seams::CapturePopupMenus(true);
    constexpr int kClicks = 10000;
    int clicks = 0;
    // The click is counted before it is sent, because sending it can come back here through a
    // nested menu. Counting afterwards would let the nesting run past the limit.
    auto rightClick = [&] {
        if (clicks < kClicks) {
            ++clicks;
            form->OnMouseDown(platform::kRightButton, 0, 300, 300);
        }
    };
    // What is on the stack: the pettings chosen that have not answered, each inside its
    // menu, and the menus whose closing click is opening the next.
    std::size_t deepest = 0, pettings = 0, closing = 0;
    int chosen = 0;
    seams::SetPopupMenuChooser([&]() -> std::vector<std::string> {
        // An answered petting leaves one message box, so pettings less boxes are those still
        // waiting. If a menu opens during the first petting's wait, this gives 1 - 0 + 0 = 1; if
        // that menu's closing click opens another, it gives 1 - 0 + 1 = 2.
        deepest = std::max(deepest, pettings - seams::MessageBoxes().size() + closing);
        // Choices take turns: odd ones pet the creature, even ones close the menu with another
        // right click, so both ways of nesting are mixed.
        if (++chosen % 2 == 0) {
            ++closing;
            rightClick();  // closes this menu and opens the next inside it
            --closing;
            return {};
        }
        ++pettings;
        return {"謎の装飾", "謎の生物", "なでる"};
    });
    // The wait looks at the clock, and a click comes each time; a second has passed.
    seams::SetTickCount([&, now = 0u]() mutable {
        // The click comes before the time moves on, and each look at the clock finds it a second
        // later, so a wait runs out after a few looks even once the clicks are used up.
        rightClick();
        return now += 1000;
    });
    // One outer click may use up only some of the clicks before everything nested in it has
    // returned, so new ones are sent from the top until all are spent.
    while (clicks < kClicks)
        rightClick();
    // The clock function refers to this test's local variables, so it has to go before they do;
    // TearDown still closes the form afterwards.
    seams::SetTickCount({});
    seams::CapturePopupMenus(false);

    EXPECT_EQ(clicks, kClicks);
    EXPECT_GT(deepest, 1u) << "a person's choice in a wait runs inside it";
    // The bound is far below the 10000 clicks, so nesting that grew along with the clicks would
    // fail here.
    EXPECT_LT(deepest, 100u);
}

TEST_F(MenuTest, MinimiseAllIsTheChordOfLeftWindowsAndM)
{
    form->Show();
    // Recording starts after the window is shown, so that the list holds the calls of the command
    // alone.
    seams::RecordCallOrder(true);
    form->menuMinimize.Click();
    EXPECT_EQ(seams::MinimizeAllCount(), 1);
    // Windows key down, M down, M up, Windows key up (91 VK_LWIN, 77 'M', 2 key up).
    EXPECT_EQ(seams::CallOrder(), (std::vector<std::string>{"keybd_event 91 0", "keybd_event 77 0",
                                                             "keybd_event 77 2", "keybd_event 91 2"}));
    seams::RecordCallOrder(false);
    EXPECT_TRUE(form->Visible());  // the command itself leaves our windows alone
    EXPECT_FALSE(form->Form2Loaded());

    using Key = std::pair<std::uint8_t, bool>;  // key, pressed
    const Key winDown{platform::VK_LWIN, true}, winUp{platform::VK_LWIN, false}, mDown{0x4D, true},
        mUp{0x4D, false}, aDown{0x41, true}, aUp{0x41, false};
    const struct {
        std::vector<Key> keys;
        int minimised;
    } cases[] = {
        {{winDown, mDown, mUp, winUp}, 1},
        {{mDown, mUp}, 0},
        {{winDown, winUp, mDown, mUp}, 0},
        {{mDown, winDown, mUp, winUp}, 0},
        {{winDown, aDown, aUp, winUp}, 0},
        {{winDown, mDown, mUp, mDown, mUp, winUp}, 2},
    };
    // An M press counts only if the Windows key is already down: M pressed first gives 0 even
    // though both keys are then held, and two M presses under one hold give 2.
    for (const auto& c : cases) {
        // Switching the capture on again has to start the count afresh: the first case ends at 1
        // and the next expects 0.
        seams::CaptureMinimizeAll(true);
        for (const auto& [key, pressed] : c.keys)
            platform::keybd_event(key, 0, pressed ? 0 : platform::KEYEVENTF_KEYUP, 0);
        EXPECT_EQ(seams::MinimizeAllCount(), c.minimised) << c.keys.size();
    }
}

TEST_F(MenuTest, TheCompanionComesFromTheProgramsFolderWhateverTheCurrentDirectory)
{
    const TempFolder elsewhere("elsewhere");
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere.path());
    form->menuMin.Click();
    // Restored before the checks and before the temporary folder is removed, so the process is not
    // left in a folder that is gone.
    fs::current_path(before);
    const fs::path own = fs::canonical("/proc/self/exe").parent_path();
    EXPECT_EQ(seams::ProgramStarts(), std::vector<std::string>{(own / "@kei").string()});
}

TEST_F(MenuTest, ThePaintEditorAndCalculatorAreTheFirstOfTheirKindOnPath)
{
    const TempFolder earlyFolder("early"), lateFolder("late");
    const fs::path &early = earlyFolder.path(), &late = lateFolder.path();
    // The order of the candidates outranks the order of the folders: gimp lies in the earlier
    // folder, yet pinta from the later one is expected, and likewise kate before mousepad and xed.
    for (const char* name : {"gimp", "mousepad", "xed"})
        WriteProgram(early / name, "exit 0\n");
    for (const char* name : {"pinta", "mousepad", "kate"})
        WriteProgram(late / name, "exit 0\n");
    std::ofstream(early / "kolourpaint") << "not a program";  // no execute permission
    fs::create_directories(early / "gedit");                  // a folder, not a program

    const std::string savedPath = std::getenv("PATH");
    // The leading colon adds an empty entry to PATH, which the search has to get past to reach the
    // two folders.
    setenv("PATH", (":" + early.string() + ":" + late.string()).c_str(), 1);
    form->menuPaint.Click();
    form->menuMemo.Click();
    form->menuCalc.Click();  // none of the calculators: nothing starts, and the user is told
    setenv("PATH", savedPath.c_str(), 1);

    EXPECT_EQ(seams::ProgramStarts(),
              (std::vector<std::string>{(late / "pinta").string(), (late / "kate").string()}));
    ASSERT_EQ(seams::MessageBoxes().size(), 1u);
    EXPECT_NE(seams::MessageBoxes()[0].text.find("galculator"), std::string::npos);
}

TEST(Launcher, StartsByPathInASessionOfItsOwnAndLeavesNoChild)
{
    // The folder's name is full of characters a shell would act on. If the path ever went through
    // a shell unquoted, the touch inside it would create a file named pwned, which is looked for
    // below.
    const TempFolder temp("dir with spaces;$(touch pwned)&'q\"`x`");
    const fs::path& folder = temp.path();
    // The program writes its session and parent, read after the last ")" of its stat line.
    WriteProgram(folder / "@kei",
                 "read -r line < /proc/$$/stat\n"
                 "set -- ${line##*) }\n"
                 "echo \"$4\" > \"$(dirname \"$0\")/ran.tmp\"\n"
                 "mv \"$(dirname \"$0\")/ran.tmp\" \"$(dirname \"$0\")/ran\"\n");
    seams::SetProgramFolder(folder.string());
    Form1 form;
    form.menuMin.Click();
    // Cleared before the fatal check below, which could leave the test early and let the folder
    // setting leak into later tests.
    seams::SetProgramFolder(std::nullopt);

    // The script writes ran.tmp and then renames it, so once the file named ran exists its content
    // is complete.
    ASSERT_TRUE(Eventually([&] { return fs::exists(folder / "ran"); }));
    // After the last ")" of the stat line come the state, the parent, the process group and the
    // session, so the script's $4 is the session. A failed read leaves 0, which is checked for
    // below.
    pid_t session = 0;
    std::ifstream(folder / "ran") >> session;
    EXPECT_NE(session, getsid(0));
    EXPECT_NE(session, 0);
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    EXPECT_TRUE(NoChildLeft());
}

TEST(Launcher, AMissingProgramChangesNothing)
{
    EXPECT_EQ(platform::StartProgram("/nonexistent/tokibako/@kei"), platform::StartResult::NotStartable);
    EXPECT_EQ(platform::StartProgram(""), platform::StartResult::NotStartable);
    // A start that fails must not leave a child process behind either.
    EXPECT_TRUE(NoChildLeft());
}

}  // namespace
}  // namespace tokibako
