// The settings file: the state each kind of file gives at start and the bytes written at exit.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "clock/settings_record.h"
#include "platform/screens.h"
#include "platform/user32.h"
#include "test_settings_fixture.h"

namespace tokibako {
namespace {

using namespace tokibako::testing;
using platform::seams::ScreenRect;

TEST(SettingsRecord, FieldsAtTheirOffsetsLittleEndian)
{
    SettingsRecord r;
    r.windowLeft = 0x0102;
    r.windowTop = -2;
    r.onTop = -1;
    r.time12Hour = 0x0304;
    r.timeHidden = 0x0506;
    r.showDate = 0x0708;
    r.showUptime = 0x090A;
    r.showBeat = 0x0B0C;
    r.reserved = 0xBEEF;
    r.showBackground = 0x0D0E;
    r.showCreature = 0x0F10;
    r.showAnalogue = 0x1112;
    r.initialised = 0x1314;
    r.showInfoWindow = 0x1516;
    r.infoPage = 0x17;
    const SettingsBytes expected = {0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x06, 0x05,
                                    0x08, 0x07, 0x0A, 0x09, 0x0C, 0x0B, 0xEF, 0xBE, 0x0E, 0x0D,
                                    0x10, 0x0F, 0x12, 0x11, 0x14, 0x13, 0x16, 0x15, 0x17};
    EXPECT_EQ(EncodeSettings(r), expected);
    EXPECT_EQ(EncodeSettings(DecodeSettings(expected)), expected);
    EXPECT_EQ(DecodeSettings(expected).windowTop, -2);
    EXPECT_EQ(DecodeSettings(expected).reserved, 0xBEEF);
}

// What the windows and the menu show after the start.
struct State {
    float left = 0, top = 0;
    bool onTop = false, time12 = false, timeHidden = false, date = true, uptime = true, beat = true,
         background = true, creature = false, analogue = false, infoWindow = false;
    bool infoLoaded = false, infoVisible = false;
    int page = 0;
};

struct FileCase {
    const char* name;
    std::optional<Bytes> file;  // beside the program; none: no file
    State state;
    std::optional<Bytes> saved;  // the whole file beside the program after the exit; none: no file
    std::vector<ScreenRect> screens = {{0, 0, 1920, 1080}};
    // The per-user file before the start and after the exit; none: there is none.
    std::optional<Bytes> userFile = std::nullopt;
    std::optional<Bytes> userSaved = std::nullopt;
    // How the disk fails the file beside the program: errno of opening it for writing (or
    // making it), and of reading it.
    int besideOpenForWriting = 0, besideRead = 0;
    bool xdgConfigHome = true;  // otherwise the per-user folder is ~/.config
    bool installed = false;     // the install step left its mark beside the program
    // The part of each screen that panels leave free; none: the whole screen.
    std::optional<std::vector<ScreenRect>> workAreas = std::nullopt;
};

const Bytes kFirstRunSaved = Words({0, 0, 0, 0, 0, -1, -1, -1, 0, -1, 0, 0, -1, 0}, 0);
const Bytes kSaved = Words({2000, 1000, 0, -1, 0, -1, 0, -1, 0, 0, -1, 0, -1, -1}, 2);
const State kSavedState{2000, 1000, false, true, false, true, false, true, false, true, false, true, true, true, 2};
const Bytes kOther = Words({4500, 3000, -1, 0, 0, 0, -1, 0, 7, -1, -1, -1, -1, 0}, 1);
const State kOtherState{4500, 3000, true, false, false, false, true, false, true, true, true, false, true, false, 1};
const std::vector<ScreenRect> kScreen = {{0, 0, 1920, 1080}};

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<FileCase> FileCases()
{
    const Bytes tail = {'k', 'e', 'p', 't', 0, 0xFF};
    std::vector<FileCase> cases = {
        {"NoFile", std::nullopt, State{}, kFirstRunSaved},
        {"EmptyFile", Bytes{}, State{}, kFirstRunSaved},
        // Held fields apply first; the first-run defaults then override five of them.
        {"TwentyFourBytes", Words({1500, 3000, -1, -1, -1, 0, 0, 0, 0x1234, 0, -1, -1}),
         State{1500, 3000, true, true, true, true, true, true, true, true, true, false, false, false, 0},
         Words({1500, 3000, -1, -1, -1, -1, -1, -1, 0x1234, -1, -1, -1, -1, 0}, 0)},
        {"TwentySixBytesSaved", Words({300, 450, 0, 0, 0, -1, -1, -1, 0, -1, 0, 0, -1}),
         State{300, 450, false, false, false, true, true, true, true, false, false, false, true, false, 0},
         Words({300, 450, 0, 0, 0, -1, -1, -1, 0, -1, 0, 0, -1, 0}, 0)},
        {"SavedRecord", kSaved, kSavedState, kSaved},
        {"LongerFileKeepsItsTail", Concat(kSaved, tail), kSavedState, Concat(kSaved, tail)},
        // Only a foreign file holds such values: any non-zero value is checked, saved as -1,
        // and the flag of a saved record goes back as it was read.
        {"BooleansOtherThanMinusOneAndZero",
         Words({100, 200, 1, 0x7FFF, 2, 0x8000, 0x0100, 3, 0, 5, 7, 9, 5, 1}, 1),
         State{100, 200, true, true, true, true, true, true, true, true, true, true, true, true, 1},
         Words({100, 200, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, 5, -1}, 1)},
        {"PageBeyondTheScrollBar", Words({0, 0, 0, 0, 0, -1, -1, -1, 0, -1, 0, 0, -1, 0}, 200),
         State{0, 0, false, false, false, true, true, true, true, false, false, false, true, false, 3},
         Words({0, 0, 0, 0, 0, -1, -1, -1, 0, -1, 0, 0, -1, 0}, 3)},
        {"PositionsAtTheSixteenBitLimits", Words({-32768, 32767, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0),
         State{-32768, 32767, false, false, false, false, false, false, false, false, false, false, true, false, 0},
         Words({-32768, 32767, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0),
         {{-2200, -2200, 4500, 4500}}},
        // A window on a monitor since removed comes back wholly inside the nearest screen.
        {"OffEveryScreen", Words({30000, 20000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0),
         State{28800 - 1860, 16200 - 1290, false, false, false, false, false, false, false, false, false, false,
               true, false, 0},
         Words({28800 - 1860, 16200 - 1290, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0)},
        {"OffEveryScreenNearestOfTwo", Words({-5000, 20000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0),
         State{0, 16200 - 1290, false, false, false, false, false, false, false, false, false, false, true,
               false, 0},
         Words({0, 16200 - 1290, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0),
         {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}},
        {"PartlyOnAScreenStays", Words({28000, -1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0),
         State{28000, -1000, false, false, false, false, false, false, false, false, false, false, true, false, 0},
         Words({28000, -1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0)},
        {"OnTheSecondScreenStays", Words({31000, 5000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0),
         State{31000, 5000, false, false, false, false, false, false, false, false, false, false, true, false, 0},
         Words({31000, 5000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0),
         {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}},

        // Where the file lives. Beside the program whenever it may be written there;
        // otherwise in the user's own folder, read from beside the program until it exists.
        {"ReadOnlyBesideIsReadAndSavedPerUser", kSaved, kSavedState, kSaved, kScreen, std::nullopt, kSaved, EACCES},
        {"ImmutableBesideIsReadAndSavedPerUser", kSaved, kSavedState, kSaved, kScreen, std::nullopt, kSaved, EPERM},
        {"ReadOnlyDiskBesideIsReadAndSavedPerUser", kSaved, kSavedState, kSaved, kScreen, std::nullopt, kSaved, EROFS},
        {"PerUserFileWinsOverAReadOnlyBeside", kSaved, kOtherState, kSaved, kScreen, kOther, kOther, EACCES},
        {"WritableBesideWinsOverAPerUserFile", kSaved, kSavedState, kSaved, kScreen, kOther, kOther},
        {"NoWayToMakeTheFileBesideSavesPerUser", std::nullopt, State{}, std::nullopt, kScreen, std::nullopt,
         kFirstRunSaved, EACCES},
        {"PerUserFolderUnderHomeWithoutXdg", std::nullopt, State{}, std::nullopt, kScreen, std::nullopt,
         kFirstRunSaved, EACCES, 0, false},
        // A file that is there and cannot be read may still hold the settings: the first
        // run's values are not saved over it.
        {"UnreadableFileIsLeftAlone", kSaved, State{}, kSaved, kScreen, std::nullopt, std::nullopt, 0, EIO},
        {"UnreadableReadOnlyBesideIsLeftAlone", kSaved, State{}, kSaved, kScreen, std::nullopt, kFirstRunSaved,
         EACCES, EIO},
        // An installed copy writes nothing beside itself, though it could.
        {"InstalledCopyReadsBesideAndSavesPerUser", kSaved, kSavedState, kSaved, kScreen, std::nullopt, kSaved, 0, 0,
         true, true},
        {"InstalledCopyMakesNoFileBeside", std::nullopt, State{}, std::nullopt, kScreen, std::nullopt,
         kFirstRunSaved, 0, 0, true, true},
        {"InstalledCopyPrefersThePerUserFile", kSaved, kOtherState, kSaved, kScreen, kOther, kOther, 0, 0, true,
         true},
    };
    // On a 1024 x 768 screen the clock is 124 x 86 pixels, its face 118 x 80 inside a frame
    // of 3. A position whose face shows at least 16 x 16 of its pixels inside the work area
    // of a screen stays: a person can see it and drag it by them. One short of that, by a
    // row, by a fraction of a twip that rounds it away, or because all of it lies off the
    // screen or under a panel, comes wholly into the nearest work area.
    const std::vector<ScreenRect> taskbar = {{0, 0, 1024, 742}};     // 26 pixels along the foot
    const std::vector<ScreenRect> leftPanel = {{40, 0, 984, 768}};   // 40 pixels down the left
    const std::vector<ScreenRect> topPanel = {{0, 24, 1024, 744}};   // 24 pixels along the top
    const struct {
        const char* name;
        int left, top, shownLeft, shownTop;
        std::optional<std::vector<ScreenRect>> workAreas = std::nullopt;
        std::vector<ScreenRect> screens = {{0, 0, 1024, 768}};
    } edges[] = {
        {"AboveByAFractionOfAPixel", 0, -1283, 0, 0},      {"AboveByAWholeWindow", 0, -1294, 0, 0},
        {"OneRowShownAtTheTop", 0, -1282, 0, 0},           {"BelowByAFractionOfAPixel", 0, 11513, 0, 11520 - 1290},
        {"BelowFromTheLastPixel", 0, 11519, 0, 11520 - 1290}, {"OneRowShownAtTheBottom", 0, 11512, 0, 11520 - 1290},
        {"LeftByAFractionOfAPixel", -1853, 0, 0, 0},       {"LeftByAWholeWindow", -1859, 0, 0, 0},
        {"OneColumnShownAtTheLeft", -1852, 0, 0, 0},       {"RightByAFractionOfAPixel", 15353, 0, 15360 - 1860, 0},
        {"RightFromTheLastPixel", 15359, 0, 15360 - 1860, 0}, {"OneColumnShownAtTheRight", 15352, 0, 15360 - 1860, 0},
        {"OneColumnShownAtTheLeftOfWholePixels", -1845, 3000, 0, 3000},
        // The face's 16 rows or columns on the screen, and one fewer.
        {"GripShownAtTheTop", 3000, -1005, 3000, -1005},   {"ARowShortOfAGripAtTheTop", 3000, -1020, 3000, 0},
        {"GripShownAtTheTopByAFraction", 3000, -1012, 3000, -1012},
        {"ARowShortOfAGripAtTheTopByAFraction", 3000, -1013, 3000, 0},
        {"GripShownAtTheBottom", 3000, 11235, 3000, 11235}, {"ARowShortOfAGripAtTheBottom", 3000, 11250, 3000, 10230},
        {"GripShownAtTheBottomByAFraction", 3000, 11242, 3000, 11242},
        {"ARowShortOfAGripAtTheBottomByAFraction", 3000, 11243, 3000, 10230},
        {"GripShownAtTheLeft", -1575, 3000, -1575, 3000},  {"AColumnShortOfAGripAtTheLeft", -1590, 3000, 0, 3000},
        {"GripShownAtTheLeftByAFraction", -1582, 3000, -1582, 3000},
        {"AColumnShortOfAGripAtTheLeftByAFraction", -1583, 3000, 0, 3000},
        {"GripShownAtTheRight", 15075, 3000, 15075, 3000}, {"AColumnShortOfAGripAtTheRight", 15090, 3000, 13500, 3000},
        // Panels keep their strips: what lies under them cannot be reached.
        {"OffEveryScreenIntoTheWorkArea", 30000, 20000, 13500, 742 * 15 - 1290, taskbar},
        {"GripShownAboveTheTaskbar", 3000, 10845, 3000, 10845, taskbar},
        {"ARowShortOfAGripAboveTheTaskbar", 3000, 10860, 3000, 742 * 15 - 1290, taskbar},
        {"UnderTheTaskbar", 3000, 11250, 3000, 742 * 15 - 1290, taskbar},
        {"GripShownBesideALeftPanel", -975, 3000, -975, 3000, leftPanel},
        {"AColumnShortOfAGripBesideALeftPanel", -990, 3000, 600, 3000, leftPanel},
        {"BehindALeftPanel", -1350, 3000, 600, 3000, leftPanel},
        {"GripShownUnderATopPanel", 3000, -645, 3000, -645, topPanel},
        {"ARowShortOfAGripUnderATopPanel", 3000, -660, 3000, 360, topPanel},
        // Two screens side by side: a grip on either will do; the work area to come into
        // is that of the screen the clock covers the most of.
        {"GripShownOnTheSecondScreen", 15360 + 3000, 3000, 15360 + 3000, 3000, std::nullopt,
         {{0, 0, 1024, 768}, {1024, 0, 1024, 768}}},
        {"AcrossTwoScreens", 15360 - 900, 3000, 15360 - 900, 3000, std::nullopt,
         {{0, 0, 1024, 768}, {1024, 0, 1024, 768}}},
        {"UnderTheSecondScreensTaskbar", 15360 + 3000, 11250, 15360 + 3000, 742 * 15 - 1290,
         std::vector<ScreenRect>{{0, 0, 1024, 768}, {1024, 0, 1024, 742}}, {{0, 0, 1024, 768}, {1024, 0, 1024, 768}}},
    };
    for (const auto& e : edges) {
        const State shown{float(e.shownLeft), float(e.shownTop), false, false, false, false, false, false, false,
                      false, false, false, true, false, 0};
        FileCase c{e.name, Words({e.left, e.top, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0), shown,
                   Words({e.shownLeft, e.shownTop, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0), e.screens};
        c.workAreas = e.workAreas;
        cases.push_back(c);
    }
    return cases;
}

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsFiles : public ClockWindowTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFiles, StateAfterLoadAndBytesAtExit)
{
    const FileCase& c = GetParam();
    platform::seams::SetScreens(c.screens);
    platform::seams::SetWorkAreas(c.workAreas);
    if (c.file)
        WriteSettings(*c.file);
    if (!c.xdgConfigHome)
        unsetenv("XDG_CONFIG_HOME");
    const fs::path userFile = c.xdgConfigHome ? UserSettingsFile() : home / ".config" / "tokibako" / "tokib.dat";
    if (c.userFile)
        WriteFile(userFile, *c.userFile);
    platform::seams::SetFileFaults({{SettingsFile().string(), c.besideOpenForWriting, c.besideRead}});
    if (c.installed)
        WriteFile(folder / "installed", {});

    auto form = Start();
    const State& s = c.state;
    EXPECT_EQ(form->Left(), s.left);
    EXPECT_EQ(form->Top(), s.top);
    EXPECT_EQ(form->menuTop.Checked(), s.onTop);
    EXPECT_EQ(form->menuTimeAMPM.Checked(), s.time12);
    EXPECT_EQ(form->menuTime24.Checked(), !s.time12);
    EXPECT_EQ(form->menuTimeInVis.Checked(), s.timeHidden);
    EXPECT_EQ(form->menuDate.Checked(), s.date);
    EXPECT_EQ(form->menuWinTime.Checked(), s.uptime);
    EXPECT_EQ(form->menuWebTime.Checked(), s.beat);
    EXPECT_EQ(form->menuBack.Checked(), s.background);
    EXPECT_EQ(form->menuCcchiVis.Checked(), s.creature);
    EXPECT_EQ(form->menuCcchiLove.Enabled(), s.creature);
    EXPECT_EQ(form->menuCcchiFood.Enabled(), s.creature);
    EXPECT_EQ(form->menuAnalogue.Checked(), s.analogue);
    EXPECT_EQ(form->menuMemory.Checked(), s.infoWindow);
    ASSERT_EQ(form->Form2Loaded(), s.infoLoaded);
    if (s.infoLoaded) {
        EXPECT_EQ(form->form2().Visible(), s.infoVisible);
        EXPECT_EQ(form->form2().HScroll1.Value(), s.page);
        // Under the clock window, or above it where the screen ends under it.
        const Form2& info = form->form2();
        const platform::ScreenArea screen = platform::WorkArea(form->Footprint());
        const float under = form->Top() + form->Height();
        const bool roomUnder = platform::Occupied(0, under + info.Height(), 0, 0).top <= screen.top + screen.height;
        EXPECT_EQ(info.Left(), form->Left());
        EXPECT_EQ(info.Top(), roomUnder ? under : form->Top() - info.Height());
    }
    // The start makes the file beside the program when there is none and it may, and
    // writes nothing into it; the per-user file is made only when saved.
    if (!c.file && !c.besideOpenForWriting && !c.installed) {
        ASSERT_TRUE(fs::exists(SettingsFile()));
        EXPECT_EQ(fs::file_size(SettingsFile()), 0u);
    }
    EXPECT_EQ(fs::exists(userFile), c.userFile.has_value());

    Unload(*form);
    if (c.saved)
        EXPECT_EQ(ReadSettings(), *c.saved);
    else
        EXPECT_FALSE(fs::exists(SettingsFile()));
    if (c.userSaved)
        EXPECT_EQ(ReadFile(userFile), *c.userSaved);
    else
        EXPECT_FALSE(fs::exists(userFile));
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsFiles, ::testing::ValuesIn(FileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using Settings = ClockWindowTest;

TEST_F(Settings, TopmostDanceOfASavedRecord)
{
    using platform::HWND_NOTOPMOST;
    using platform::HWND_TOPMOST;
    struct Case {
        std::optional<Bytes> file;
        std::vector<std::pair<bool, std::int32_t>> calls;  // (is the info window, insert after)
    };
    const Bytes onTop = Words({0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0);
    const Bytes notOnTop = Words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0);
    const Case cases[] = {
        {onTop, {{false, HWND_TOPMOST}, {true, HWND_TOPMOST}}},
        {notOnTop,
         {{false, HWND_TOPMOST}, {true, HWND_TOPMOST}, {false, HWND_NOTOPMOST}, {true, HWND_NOTOPMOST}}},
        {std::nullopt, {{false, HWND_NOTOPMOST}}},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        fs::remove(SettingsFile(), ignored);
        if (c.file)
            WriteSettings(*c.file);
        platform::seams::RecordWindowPos(true);
        auto form = Start();
        const auto& recorded = platform::seams::WindowPosCalls();
        ASSERT_EQ(recorded.size(), c.calls.size());
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            const std::uint32_t hWnd = c.calls[i].first ? form->form2().hWnd() : form->hWnd();
            EXPECT_EQ(recorded[i].hWnd, hWnd) << i;
            EXPECT_EQ(recorded[i].insertAfter, c.calls[i].second) << i;
            EXPECT_EQ(recorded[i].flags, platform::SWP_NOMOVE | platform::SWP_NOSIZE) << i;
        }
    }
}

TEST_F(Settings, PositionsAtExitRoundToEvenAndClampToSixteenBits)
{
    // Past the 16-bit range the exact position follows the record (see test_settings_position).
    const struct {
        float left, top;
        int storedLeft, storedTop;
        std::size_t size;
    } cases[] = {
        {1000.5f, 1001.5f, 1000, 1002, 29},  {-0.5f, 2.5f, 0, 2, 29},           {-1.5f, 7.25f, -2, 7, 29},
        {32767.4f, -32768.4f, 32767, -32768, 29}, {32767.5f, -32768.5f, 32767, -32768, 45},
        {40000, -40000, 32767, -32768, 45},  {1e9f, -1e9f, 32767, -32768, 45},
    };
    for (const auto& c : cases) {
        auto form = Start();
        form->Move(c.left, c.top);
        Unload(*form);
        const Bytes bytes = ReadSettings();
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(std::int16_t(bytes[0] | bytes[1] << 8), c.storedLeft) << c.left;
        EXPECT_EQ(std::int16_t(bytes[2] | bytes[3] << 8), c.storedTop) << c.top;
    }
}

TEST_F(Settings, ReservedAndSwitchesSurviveRuns)
{
    WriteSettings(Words({450, 600, 0, -1, 0, -1, 0, -1, 0x5A5A, 0, -1, -1, -1, 0}, 3));
    const Bytes first = [&] {
        auto form = Start();
        Unload(*form);
        return ReadSettings();
    }();
    for (int run = 0; run < 3; ++run) {
        auto form = Start();
        Unload(*form);
    }
    EXPECT_EQ(ReadSettings(), first);
    EXPECT_EQ(first[16], 0x5A);
    EXPECT_EQ(first[17], 0x5A);
}

TEST_F(Settings, ChangesMadeDuringARunReachTheNextOne)
{
    {
        auto form = Start();
        form->Move(3000, 1500);
        form->menuTimeAMPM.SetChecked(true);
        form->menuTime24.SetChecked(false);
        form->menuAnalogue.SetChecked(true);
        form->menuMemory.SetChecked(true);
        form->form2().HScroll1.SetValue(1);
        Unload(*form);
    }
    auto form = Start();
    EXPECT_EQ(form->Left(), 3000);
    EXPECT_EQ(form->Top(), 1500);
    EXPECT_TRUE(form->menuTimeAMPM.Checked());
    EXPECT_FALSE(form->menuTime24.Checked());
    EXPECT_TRUE(form->menuAnalogue.Checked());
    ASSERT_TRUE(form->Form2Loaded());
    EXPECT_TRUE(form->form2().Visible());
    EXPECT_EQ(form->form2().HScroll1.Value(), 1);
}

// Hiding is not a switch: the next start shows the windows again.
TEST_F(Settings, HiddenStateIsNotStored)
{
    WriteSettings(Words({0, 0, 0, 0, 0, -1, -1, -1, 0, -1, 0, 0, -1, -1}, 0));
    Bytes whileShown;
    {
        auto form = Start();
        ASSERT_TRUE(form->form2().Visible());
        Unload(*form);
        whileShown = ReadSettings();
    }
    {
        auto form = Start();
        form->Hide();
        form->form2().Hide();
        Unload(*form);
        EXPECT_EQ(ReadSettings(), whileShown);
    }
    auto form = Start();
    EXPECT_TRUE(form->menuMemory.Checked());
    EXPECT_TRUE(form->form2().Visible());
}

TEST_F(Settings, SavedRecordWithTheInfoWindowOffStillLoadsItsPage)
{
    WriteSettings(Words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 2));
    auto form = Start();
    ASSERT_TRUE(form->Form2Loaded());
    EXPECT_FALSE(form->form2().Visible());
    EXPECT_EQ(form->form2().HScroll1.Value(), 2);
}

// The info window hangs on the clock window's lowest pixel row, 86 pixels below its
// top, whichever twip within a pixel the saved top names.
TEST_F(Settings, InfoWindowStartsRightUnderTheClocksPixels)
{
    for (int top = 1500; top < 1530; ++top) {
        WriteSettings(Words({0, top, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1}, 0));
        auto form = Start();
        EXPECT_EQ(form->Height(), 86 * 15);
        EXPECT_EQ(std::nearbyint(form->form2().Top() / 15), std::nearbyint(form->Top() / 15) + 86) << top;
    }
}

// What the user sees when the file cannot be used: the first run, and no complaint.
void ExpectFirstRun(Form1& form)
{
    EXPECT_EQ(form.Left(), 0);
    EXPECT_EQ(form.Top(), 0);
    EXPECT_TRUE(form.menuDate.Checked());
    EXPECT_TRUE(form.menuTime24.Checked());
    EXPECT_FALSE(form.menuMemory.Checked());
    EXPECT_FALSE(form.Form2Loaded());
    EXPECT_TRUE(platform::seams::MessageBoxes().empty());
}

TEST_F(Settings, ADirectoryOfThatNameGivesTheFirstRun)
{
    fs::create_directory(SettingsFile());
    auto form = Start();
    ExpectFirstRun(*form);
    form->Move(1500, 1500);
    Unload(*form);
    EXPECT_TRUE(fs::is_directory(SettingsFile()));
    EXPECT_TRUE(fs::is_empty(SettingsFile()));
}

TEST_F(Settings, AMissingProgramFolderGivesTheFirstRun)
{
    platform::seams::SetProgramFolder((folder / "gone").string());
    auto form = Start();
    ExpectFirstRun(*form);
    Unload(*form);
    EXPECT_FALSE(fs::exists(folder / "gone"));
}

// Permission tests mean nothing to a user whom the system lets write anywhere.
bool FolderWritable(const fs::path& path)
{
    std::ofstream probe(path / "probe");
    const bool ok = probe.good();
    probe.close();
    std::error_code ignored;
    fs::remove(path / "probe", ignored);
    return ok;
}

TEST_F(Settings, AFolderWithoutWriteAccess)
{
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (FolderWritable(folder))
        GTEST_SKIP() << "this user may write in any folder";
    auto form = Start();
    ExpectFirstRun(*form);
    Unload(*form);
    EXPECT_FALSE(fs::exists(SettingsFile()));
    EXPECT_EQ(ReadFile(UserSettingsFile()), kFirstRunSaved);
}

TEST_F(Settings, AFolderWithoutWriteAccessStillUpdatesItsFile)
{
    WriteSettings(Concat(kSaved, Bytes{1, 2, 3}));
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (FolderWritable(folder))
        GTEST_SKIP() << "this user may write in any folder";
    auto form = Start();
    EXPECT_EQ(form->Left(), 2000);
    form->Move(4500, 1500);
    Unload(*form);
    Bytes expected = Concat(kSaved, Bytes{1, 2, 3});
    expected[0] = 4500 & 0xFF;
    expected[1] = 4500 >> 8;
    expected[2] = 1500 & 0xFF;
    expected[3] = 1500 >> 8;
    EXPECT_EQ(ReadSettings(), expected);
}

TEST_F(Settings, AReadOnlyFileIsReadAndLeftAlone)
{
    WriteSettings(kSaved);
    fs::permissions(SettingsFile(), fs::perms::owner_read);
    if (FolderWritable(folder) && std::ofstream(SettingsFile(), std::ios::app).good())
        GTEST_SKIP() << "this user may write any file";
    // The settings in it still apply; it is never written, and the user's own file
    // takes the changes.
    auto form = Start();
    EXPECT_EQ(form->Left(), 2000);
    form->Move(4500, 1500);
    Unload(*form);
    EXPECT_EQ(ReadSettings(), kSaved);
    const Bytes saved = ReadFile(UserSettingsFile());
    ASSERT_EQ(saved.size(), 29u);
    EXPECT_EQ(saved[0] | saved[1] << 8, 4500);
    EXPECT_EQ(saved[2] | saved[3] << 8, 1500);
}

}  // namespace
}  // namespace tokibako
