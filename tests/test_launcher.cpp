// The launcher when a program cannot be started: what the platform reports for each kind
// of file, and the message box that tells the user what was looked for.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "platform/launcher.h"
#include "platform/seams.h"
#include "platform/types.h"
#include "test_temp_folder.h"

namespace tokibako {
namespace {

namespace fs = std::filesystem;
namespace seams = platform::seams;

bool NoChildLeft()
{
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// What lies at the path the launcher is given, and whether it starts.
struct FileCase {
    const char* name;
    const char* content;  // nullptr: no file at all
    fs::perms perms;
    bool starts;
};

class StartProgramReports : public ::testing::TestWithParam<FileCase> {};

TEST_P(StartProgramReports, WhetherTheProgramStarted)
{
    const FileCase& c = GetParam();
    const TempFolder folder;
    const fs::path path = folder.path() / "program";
    if (c.content) {
        std::ofstream(path) << c.content;
        fs::permissions(path, c.perms);
    }
    EXPECT_EQ(platform::StartProgram(path.string()), c.starts);
    EXPECT_TRUE(NoChildLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, StartProgramReports,
    ::testing::Values(FileCase{"AScript", "#!/bin/sh\nexit 0\n", fs::perms::owner_all, true},
                      FileCase{"AScriptThatFailsAfterStarting", "#!/bin/sh\nexit 3\n", fs::perms::owner_all, true},
                      FileCase{"NoFile", nullptr, fs::perms::none, false},
                      FileCase{"NotExecutable", "#!/bin/sh\nexit 0\n", fs::perms::owner_read, false},
                      FileCase{"NoProgramInside", "\x7f" "ELF not really", fs::perms::owner_all, false},
                      FileCase{"AMissingInterpreter", "#!/nonexistent/sh\nexit 0\n", fs::perms::owner_all,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Launcher, AFolderIsNoProgram)
{
    const TempFolder folder;
    EXPECT_FALSE(platform::StartProgram(folder.path().string()));
    EXPECT_TRUE(NoChildLeft());
}

// A launcher item and the names its box must list when none of them is on PATH.
struct ItemCase {
    const char* name;
    platform::MenuItem Form1::*item;
    std::vector<std::string> lookedFor;
};

class LauncherBox : public ::testing::TestWithParam<ItemCase> {
protected:
    void SetUp() override
    {
        seams::CaptureMessageBoxes(true);
        m_savedPath = std::getenv("PATH");
        // Only folders that hold none of the candidates, and an empty entry.
        setenv("PATH", (m_empty.path().string() + "::/nonexistent/tokibako").c_str(), 1);
        seams::SetProgramFolder(m_empty.path().string());
    }
    void TearDown() override
    {
        setenv("PATH", m_savedPath.c_str(), 1);
        seams::SetProgramFolder(std::nullopt);
        seams::CaptureMessageBoxes(false);
    }
    TempFolder m_empty;
    std::string m_savedPath;
};

TEST_P(LauncherBox, SaysTheProgramCouldNotStartAndListsWhatWasLookedFor)
{
    const ItemCase& c = GetParam();
    Form1 form;
    (form.*c.item).Click();

    ASSERT_EQ(seams::MessageBoxes().size(), 1u);
    const seams::MessageBoxShown& box = seams::MessageBoxes()[0];
    EXPECT_EQ(box.title, "簡易 ﾗﾝﾁｬ");
    EXPECT_EQ(box.style, platform::kMsgBoxExclamation);
    EXPECT_EQ(box.text.rfind("プログラムを起動できませんでした。", 0), 0u) << box.text;
    std::vector<std::string> lookedFor = c.lookedFor;
    if (lookedFor.empty())  // the companion: its path in the program's folder
        lookedFor = {(m_empty.path() / "@kei").string()};
    for (const std::string& name : lookedFor)
        EXPECT_NE(box.text.find("\n" + name), std::string::npos) << name << " in " << box.text;
    EXPECT_TRUE(NoChildLeft());

    // The clock carries on: the next click asks again.
    (form.*c.item).Click();
    EXPECT_EQ(seams::MessageBoxes().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherBox,
    ::testing::Values(
        ItemCase{"Companion", &Form1::menuMin, {}},
        ItemCase{"Paint", &Form1::menuPaint, {"kolourpaint", "pinta", "mtpaint", "gimp"}},
        ItemCase{"TextEditor", &Form1::menuMemo, {"gnome-text-editor", "gedit", "kate", "mousepad", "xed"}},
        ItemCase{"Calculator", &Form1::menuCalc, {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Launcher, AStartedProgramShowsNoBox)
{
    const TempFolder folder;
    const fs::path kei = folder.path() / "@kei";
    std::ofstream(kei) << "#!/bin/sh\nexit 0\n";
    fs::permissions(kei, fs::perms::owner_all);
    seams::CaptureMessageBoxes(true);
    seams::SetProgramFolder(folder.path().string());
    {
        Form1 form;
        form.menuMin.Click();
    }
    seams::SetProgramFolder(std::nullopt);
    EXPECT_TRUE(seams::MessageBoxes().empty());
    seams::CaptureMessageBoxes(false);
}

}  // namespace
}  // namespace tokibako
