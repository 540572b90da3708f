// The launcher when a program cannot be started: what the platform reports for each kind
// of file, the programs on PATH tried in turn, and the message box that tells the user
// what was looked for or which limit of the system stood in the way.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <utility>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "platform/launcher.h"
#include "platform/seams/seams.h"
#include "platform/types.h"
#include "test_eventually.h"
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

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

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
    EXPECT_EQ(platform::StartProgram(path.string()) == platform::StartResult::Started, c.starts);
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
    EXPECT_EQ(platform::StartProgram(folder.path().string()), platform::StartResult::NotStartable);
    EXPECT_TRUE(NoChildLeft());
}

// A launcher item and the names its box must list when none of them is on PATH.
struct ItemCase {
    const char* name;
    platform::MenuItem Form1::*item;
    std::vector<std::string> lookedFor;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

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

// Programs on PATH, where the current folder holds one too: which of them the paint item
// starts. Each program leaves a mark beside itself when it runs.
struct PathCase {
    const char* name;
    std::vector<std::pair<std::string, bool>> programs;  // path in the test's folder, whether it can run
    std::vector<std::string> path;                       // PATH's entries; "@" stands for the test's folder
    std::string runs;                                    // the program that runs; empty: none, the box says so
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase kPathCases[] = {
    {"TheFirstCannotStartTheNextDoes", {{"a/kolourpaint", false}, {"b/pinta", true}}, {"@/a", "@/b"}, "b/pinta"},
    {"TheSameNameFurtherOn", {{"a/kolourpaint", false}, {"b/kolourpaint", true}}, {"@/a", "@/b"}, "b/kolourpaint"},
    {"NoneCanStart", {{"a/kolourpaint", false}, {"b/gimp", false}}, {"@/a", "@/b"}, ""},
    {"TheCurrentFolderAsDot", {{"kolourpaint", true}}, {".", "@/none"}, ""},
    {"TheCurrentFolderAsAnEmptyEntry", {{"kolourpaint", true}}, {"", "@/none"}, ""},
    {"ARelativeFolder", {{"bin/kolourpaint", true}}, {"bin"}, ""},
    {"ARelativeFolderBeforeAnAbsoluteOne", {{"bin/kolourpaint", true}, {"abs/pinta", true}}, {"bin", "@/abs"},
     "abs/pinta"},
};

class LauncherPath : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override
    {
        seams::CaptureMessageBoxes(true);
        m_savedPath = std::getenv("PATH");
        m_savedFolder = fs::current_path();
        fs::current_path(m_folder.path());
    }
    void TearDown() override
    {
        fs::current_path(m_savedFolder);
        setenv("PATH", m_savedPath.c_str(), 1);
        seams::CaptureMessageBoxes(false);
    }
    TempFolder m_folder;
    std::string m_savedPath;
    fs::path m_savedFolder;
};

TEST_P(LauncherPath, TriesEachProgramInTurnFromAbsoluteFoldersOnly)
{
    const PathCase& c = GetParam();
    const fs::path& folder = m_folder.path();
    for (const auto& [name, runs] : c.programs) {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name) << (runs ? "#!/bin/sh\n: > \"$0.ran\"\n" : "#!/nonexistent/interpreter\n");
        fs::permissions(folder / name, fs::perms::owner_all);
    }
    std::string path;
    for (const std::string& entry : c.path)
        path += (path.empty() ? "" : ":") + (entry.starts_with('@') ? folder.string() + entry.substr(1) : entry);
    setenv("PATH", path.c_str(), 1);
    Form1 form;
    form.menuPaint.Click();

    if (c.runs.empty()) {
        ASSERT_EQ(seams::MessageBoxes().size(), 1u);
        EXPECT_NE(seams::MessageBoxes()[0].text.find("\nkolourpaint"), std::string::npos);
    } else {
        EXPECT_TRUE(seams::MessageBoxes().empty());
        const fs::path mark = folder / (c.runs + ".ran");
        EXPECT_TRUE(Eventually([&] { return fs::exists(mark); })) << mark;
    }
    EXPECT_TRUE(NoChildLeft());
}

INSTANTIATE_TEST_SUITE_P(Launcher, LauncherPath, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A limit of the system is what the box tells of, not what was looked for.
struct LimitCase {
    const char* name;
    int resource;
    const char* says;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LauncherLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LauncherLimit, IsSaidSo)
{
    const LimitCase& c = GetParam();
    // Whoever may pass the limit of processes cannot see it stop a start.
    if (c.resource == RLIMIT_NPROC && geteuid() == 0)
        GTEST_SKIP() << "root is not held by the limit of processes";
    const TempFolder folder;
    std::ofstream(folder.path() / "pinta") << "#!/bin/sh\nexit 0\n";
    fs::permissions(folder.path() / "pinta", fs::perms::owner_all);
    const std::string savedPath = std::getenv("PATH");
    setenv("PATH", folder.path().c_str(), 1);
    seams::CaptureMessageBoxes(true);
    {
        Form1 form;
        rlimit saved{};
        getrlimit(c.resource, &saved);
        // No room for one more: the lowest free descriptor, or no process at all.
        rlimit tight = saved;
        if (c.resource == RLIMIT_NOFILE) {
            const int lowestFree = dup(0);
            close(lowestFree);
            tight.rlim_cur = rlim_t(lowestFree);
        } else {
            tight.rlim_cur = 0;
        }
        ASSERT_EQ(setrlimit(c.resource, &tight), 0);
        form.menuPaint.Click();
        setrlimit(c.resource, &saved);
    }
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_EQ(seams::MessageBoxes().size(), 1u);
    const std::string& text = seams::MessageBoxes()[0].text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_EQ(text.find("探しました"), std::string::npos) << text;
    seams::CaptureMessageBoxes(false);
    EXPECT_TRUE(NoChildLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherLimit,
    ::testing::Values(LimitCase{"OpenFiles", RLIMIT_NOFILE, "開いているファイルの数が上限に達しています"},
                      LimitCase{"Processes", RLIMIT_NPROC, "プロセスの数が上限に達しています"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tokibako
