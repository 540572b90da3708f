// The icon's menu on a notification area that shows it by itself (StatusNotifierItem):
// the program's menu as the area reads it, with every switch's tick box and the
// Enabled and Visible states as they stand from the start, every change announced, and
// its clicks run as a person's would. An XEmbed tray gets no menu: its right click
// reaches the window, which opens the menu itself.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "platform/app.h"
#include "platform/menu.h"
#include "platform/seams/seams.h"
#include "platform/timer.h"
#include "test_settings_fixture.h"

namespace platform::seams {
void PrintTo(TrayHost host, std::ostream* os)
{
    *os << (host == TrayHost::XEmbed ? "XEmbed" : "StatusNotifierItem");
}
}  // namespace platform::seams

namespace tokibako {
namespace {

using namespace tokibako::testing;
namespace seams = platform::seams;
using Exported = std::vector<seams::ExportedMenuItem>;
using Path = std::vector<std::string>;

// The items whose check mark the program reads: each has a tick box in the area's menu.
const std::set<std::string> kSwitches = {"12時間表記", "24時間表記", "表示しない", "ｱﾅﾛｸﾞ時計",
                                         "日付",       ".beat",      "稼動時間",   "常に手前に表示",
                                         "謎の背景",   "表示する",   "情報ｳｲﾝﾄﾞｳ"};

// What the area should read for a menu tree.
Exported Expected(const platform::MenuItem& menu)
{
    Exported items;
    for (const platform::MenuItem* child : menu.Items()) {
        seams::ExportedMenuItem item;
        item.caption = child->Caption();
        item.enabled = child->Enabled();
        item.visible = child->Visible();
        item.submenu = !child->Items().empty();
        if (kSwitches.count(child->Caption())) {
            item.toggleType = "checkmark";
            item.toggleState = child->Checked() ? 1 : 0;
        }
        item.items = Expected(*child);
        items.push_back(std::move(item));
    }
    return items;
}

void ExpectSame(const Exported& shown, const Exported& expected, const std::string& where = "ﾒﾆｭｰ")
{
    ASSERT_EQ(shown.size(), expected.size()) << where;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string at = where + "/" + expected[i].caption;
        EXPECT_EQ(shown[i].caption, expected[i].caption) << at;
        EXPECT_EQ(shown[i].enabled, expected[i].enabled) << at;
        EXPECT_EQ(shown[i].visible, expected[i].visible) << at;
        EXPECT_EQ(shown[i].submenu, expected[i].submenu) << at;
        EXPECT_EQ(shown[i].toggleType, expected[i].toggleType) << at;
        EXPECT_EQ(shown[i].toggleState, expected[i].toggleState) << at;
        ExpectSame(shown[i].items, expected[i].items, at);
    }
}

const seams::ExportedMenuItem* Find(const Exported& items, const Path& path)
{
    const Exported* level = &items;
    const seams::ExportedMenuItem* found = nullptr;
    for (const std::string& caption : path) {
        found = nullptr;
        for (const auto& item : *level)
            if (item.caption == caption)
                found = &item;
        if (!found)
            return nullptr;
        level = &found->items;
    }
    return found;
}

class TrayMenu : public ::testing::TestWithParam<seams::TrayHost> {
protected:
    void SetUp() override
    {
        seams::SetTrayHost(GetParam());
        seams::CapturePopupMenus(true);
        form = std::make_unique<Form1>();
        form->Show();
        form->AddTrayIcon();
    }
    void TearDown() override
    {
        form->RemoveTrayIcon();
        form.reset();
        seams::CapturePopupMenus(false);
        seams::SetTrayHost(std::nullopt);
    }
    bool OnStatusNotifierHost() const { return GetParam() == seams::TrayHost::StatusNotifierItem; }

    std::unique_ptr<Form1> form;
};

TEST_P(TrayMenu, OnlyAHostThatShowsTheMenuItselfGetsIt)
{
    const std::optional<Exported> shown = seams::NotifyIconMenu(form->hWnd(), 1);
    ASSERT_EQ(shown.has_value(), OnStatusNotifierHost());
    if (shown)
        ExpectSame(*shown, Expected(form->menuTray));
    // Where the tray reports the right click, the window opens the menu as before.
    if (!OnStatusNotifierHost()) {
        seams::ClickNotifyIcon(form->hWnd(), 1, seams::TrayClick::RightClick);
        EXPECT_EQ(seams::PopupMenus(), std::vector<std::string>{"ﾒﾆｭｰ"});
    }
}

INSTANTIATE_TEST_SUITE_P(Tray, TrayMenu,
                         ::testing::Values(seams::TrayHost::XEmbed, seams::TrayHost::StatusNotifierItem),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// A started program whose icon is on a StatusNotifierItem host.
class StatusNotifierMenu : public ClockWindowTest {
protected:
    void SetUp() override
    {
        ClockWindowTest::SetUp();
        seams::SetTrayHost(seams::TrayHost::StatusNotifierItem);
        seams::CaptureMinimizeAll(true);
    }
    void TearDown() override
    {
        form.reset();
        seams::CaptureMinimizeAll(false);
        seams::SetTrayHost(std::nullopt);
        ClockWindowTest::TearDown();
    }
    void Launch() { form = Start(); }
    Exported Read() const { return *seams::NotifyIconMenu(form->hWnd(), 1); }
    int IdOf(const Path& path) const
    {
        const Exported shown = Read();
        const auto* item = Find(shown, path);
        return item ? item->id : -1;
    }
    std::optional<int> Mark(const Path& path) const
    {
        const Exported shown = Read();
        const auto* item = Find(shown, path);
        return item && !item->toggleType.empty() ? std::optional<int>(item->toggleState) : std::nullopt;
    }
    // Lets the event loop run as the program's does between events.
    static void RunEvents(int passes = 3)
    {
        for (int i = 0; i < passes; ++i)
            platform::DoEvents();
    }

    Clock form;
};

// What the area reads at a start, before it has opened anything.
struct StartCase {
    const char* name;
    std::optional<Bytes> settings;  // none: a first run
    std::vector<Path> ticked, unticked;
    bool petEnabled;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

const Path k12{"表示", "時刻", "12時間表記"}, k24{"表示", "時刻", "24時間表記"};
const Path kAnalogue{"表示", "時刻", "ｱﾅﾛｸﾞ時計"}, kDate{"表示", "日付"}, kTop{"表示", "常に手前に表示"};
const Path kCreature{"謎の装飾", "謎の生物", "表示する"}, kPet{"謎の装飾", "謎の生物", "なでる"};
const Path kFeed{"謎の装飾", "謎の生物", "食事"}, kInfo{"情報ｳｲﾝﾄﾞｳ"};

const StartCase kStarts[] = {
    {"FirstRun", std::nullopt, {k24, kDate, {"表示", ".beat"}, {"謎の装飾", "謎の背景"}},
     {k12, kAnalogue, kTop, kInfo, kCreature, {"表示", "時刻", "表示しない"}}, false},
    // left, top, on top, 12 h, time hidden, date, uptime, .beat, -, title, creature,
    // analogue, saved, info window; page
    {"SavedSwitches", Words({0, 0, -1, -1, 0, 0, -1, 0, 0, 0, -1, -1, -1, 0}, 0),
     {k12, kTop, kCreature, kAnalogue, {"表示", "稼動時間"}},
     {k24, kDate, kInfo, {"表示", ".beat"}, {"謎の装飾", "謎の背景"}}, true},
};

class ExportedAtStart : public StatusNotifierMenu, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ExportedAtStart, IsTheProgramsMenuWithItsMarks)
{
    const StartCase& c = GetParam();
    if (c.settings)
        WriteSettings(*c.settings);
    Launch();
    const Exported shown = Read();
    ExpectSame(shown, Expected(form->menuTray));
    for (const Path& path : c.ticked)
        EXPECT_EQ(Mark(path), 1) << path.back();
    for (const Path& path : c.unticked)
        EXPECT_EQ(Mark(path), 0) << path.back();
    ASSERT_NE(Find(shown, kPet), nullptr);
    EXPECT_EQ(Find(shown, kPet)->enabled, c.petEnabled);
    EXPECT_EQ(Find(shown, kPet)->toggleType, "");  // a command, not a switch
}

INSTANTIATE_TEST_SUITE_P(Tray, ExportedAtStart, ::testing::ValuesIn(kStarts),
                         [](const auto& info) { return std::string(info.param.name); });

// A change by the program, outside the area's menu, and what it leaves in that menu.
struct ChangeCase {
    const char* name;
    std::function<void(Form1&)> change;
    Path item;
    bool enabledAfter;
    int markAfter;  // -1: an item without a tick box
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

const ChangeCase kChanges[] = {
    {"TwentyFourHoursFromTheFacesMenu", [](Form1& f) { f.menuTime24.Click(); }, k24, true, 0},
    {"TwelveHoursFromTheFacesMenu", [](Form1& f) { f.menuTimeAMPM.Click(); }, k12, true, 1},
    {"AlwaysOnTopFromTheFacesMenu", [](Form1& f) { f.menuTop.Click(); }, kTop, true, 1},
    {"InfoWindowFromTheFacesMenu", [](Form1& f) { f.menuMemory.Click(); }, kInfo, true, 1},
    {"TheCreatureShownEnablesPetting", [](Form1& f) { f.menuCcchiVis.Click(); }, kPet, true, -1},
    {"AMarkSetByTheProgram", [](Form1& f) { f.menuDate.SetChecked(false); }, kDate, true, 0},
};

class ExportedChange : public StatusNotifierMenu, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ExportedChange, IsAnnouncedAndReadAtOnce)
{
    const ChangeCase& c = GetParam();
    Launch();  // a first run
    const std::uint32_t hWnd = form->hWnd();
    const int display = IdOf({"表示"});  // the area has read the layout as it stands
    EXPECT_EQ(seams::NotifyIconMenuAboutToShow(hWnd, 1, display), false);
    const unsigned before = seams::NotifyIconMenuAnnounced(hWnd, 1);

    c.change(*form);
    // Opening a submenu now fetches the layout anew, which holds the change at once.
    EXPECT_EQ(seams::NotifyIconMenuAboutToShow(hWnd, 1, display), true);
    const Exported after = Read();
    ExpectSame(after, Expected(form->menuTray));
    const auto* item = Find(after, c.item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->enabled, c.enabledAfter);
    EXPECT_EQ(item->toggleType.empty() ? -1 : item->toggleState, c.markAfter);
    EXPECT_EQ(seams::NotifyIconMenuAboutToShow(hWnd, 1, display), false);
    // And the area hears of it once the command has returned.
    EXPECT_GT(seams::NotifyIconMenuAnnounced(hWnd, 1), before);
}

INSTANTIATE_TEST_SUITE_P(Tray, ExportedChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A click the area reports on an item that a person could not click there.
struct RefusedCase {
    const char* name;
    std::function<void(Form1&)> prepare;  // after a first run's start
    Path item;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const RefusedCase kRefused[] = {
    {"PettingTheHiddenCreature", [](Form1&) {}, kPet},
    {"FeedingTheHiddenCreature", [](Form1&) {}, kFeed},
    {"AHiddenItem", [](Form1& f) { f.menuMinimize.SetVisible(false); }, {"表示", "全ｳｲﾝﾄﾞｳ最小化"}},
    {"AnItemOfADisabledSubmenu", [](Form1& f) { f.menu1.SetEnabled(false); }, kDate},
    {"AnItemOfAHiddenSubmenu", [](Form1& f) { f.menuTime.SetVisible(false); }, k24},
    {"ASubmenu", [](Form1&) {}, {"表示"}},
    {"ASeparator", [](Form1&) {}, {"-"}},
};

class RefusedClick : public StatusNotifierMenu, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedClick, ChangesNothing)
{
    const RefusedCase& c = GetParam();
    Launch();
    c.prepare(*form);
    const Exported before = Read();
    ASSERT_TRUE(seams::ClickNotifyIconMenuItem(form->hWnd(), 1, IdOf(c.item)));
    seams::SetTickCount([now = 0u]() mutable { return now += 1000; });  // a wait would end at once
    RunEvents();
    ExpectSame(Read(), before);
    EXPECT_TRUE(seams::MessageBoxes().empty());
    EXPECT_EQ(seams::MinimizeAllCount(), 0);
    EXPECT_EQ(seams::EndCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tray, RefusedClick, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusNotifierMenu, AnUnknownItemIsNoItem)
{
    Launch();
    EXPECT_FALSE(seams::ClickNotifyIconMenuItem(form->hWnd(), 1, 100000));
    EXPECT_EQ(seams::NotifyIconMenuAboutToShow(form->hWnd(), 1, -1), std::nullopt);
}

// A choice in the area's menu, and the marks it leaves there.
struct Choice {
    const char* name;
    Path captions;
    std::function<bool(const Form1&)> before, after;
    int markAfter;  // the chosen item's, -1 for one without a tick box
};
void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }

const Choice kChoices[] = {
    {"TwentyFourHours", k24, [](const Form1& f) { return !f.menuTimeAMPM.Checked() && f.menuTime24.Checked(); },
     [](const Form1& f) { return f.menuTimeAMPM.Checked() && !f.menuTime24.Checked(); }, 0},
    {"DateLine", kDate, [](const Form1& f) { return f.menuDate.Checked(); },
     [](const Form1& f) { return !f.menuDate.Checked(); }, 0},
    {"ShowTheCreature", kCreature, [](const Form1& f) { return !f.menuCcchiLove.Enabled(); },
     [](const Form1& f) { return f.menuCcchiVis.Checked() && f.menuCcchiLove.Enabled(); }, 1},
    {"MinimiseAll", {"表示", "全ｳｲﾝﾄﾞｳ最小化"}, [](const Form1&) { return seams::MinimizeAllCount() == 0; },
     [](const Form1&) { return seams::MinimizeAllCount() == 1; }, -1},
};

class HostChoice : public StatusNotifierMenu, public ::testing::WithParamInterface<Choice> {};

TEST_P(HostChoice, RunsTheCommandAndShowsItsMarks)
{
    const Choice& c = GetParam();
    Launch();  // a first run
    ASSERT_TRUE(c.before(*form));
    ASSERT_TRUE(seams::ChooseNotifyIconMenuItem(form->hWnd(), 1, c.captions));
    EXPECT_TRUE(c.after(*form));
    const Exported shown = Read();
    ExpectSame(shown, Expected(form->menuTray));
    const auto* chosen = Find(shown, c.captions);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->toggleType.empty() ? -1 : chosen->toggleState, c.markAfter);
}

INSTANTIATE_TEST_SUITE_P(Tray, HostChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// The creature shown, so that it can be petted and fed.
const Bytes kCreatureShown = Words({0, 0, 0, -1, 0, -1, -1, -1, 0, -1, -1, 0, -1, 0}, 0);

std::vector<std::string> Answers()
{
    std::vector<std::string> texts;
    for (const auto& box : seams::MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// Clicks from the bus far faster than their waits: each arrives while the one before
// waits its second, and none of them may run inside another. They run in the order
// made, each answering in turn, whatever their number.
TEST_F(StatusNotifierMenu, AFloodOfClicksRunsOneAfterAnother)
{
    WriteSettings(kCreatureShown);
    Launch();
    const int pet = IdOf(kPet), feed = IdOf(kFeed);
    constexpr int kClicks = 10000;
    std::vector<std::string> made;
    for (int i = 0; i < kClicks; ++i) {
        const bool petting = i % 3 != 2;
        ASSERT_TRUE(seams::ClickNotifyIconMenuItem(form->hWnd(), 1, petting ? pet : feed));
        made.push_back(petting ? "よろこんでいる" : "満足している");
    }
    // Every look at the tick count finds a second gone: each wait ends at its first pass.
    seams::SetTickCount([now = 0u]() mutable { return now += 1000; });
    for (int pass = 0; pass < 4 * kClicks && seams::MessageBoxes().size() < made.size(); ++pass)
        platform::DoEvents();

    const std::vector<std::string> answered = Answers();
    ASSERT_EQ(answered.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i)
        if (answered[i] != made[i]) {
            ADD_FAILURE() << "answer " << i << " is " << answered[i] << ", not " << made[i];
            break;
        }
}

// The area reports more than clicks: the pointer on an item, a submenu opened or closed.
// Only a click runs an item's command; any other event, on any item, changes nothing.
class OtherEvent : public StatusNotifierMenu, public ::testing::WithParamInterface<const char*> {};

TEST_P(OtherEvent, RunsNoCommand)
{
    WriteSettings(kCreatureShown);  // petting and feeding enabled
    Launch();
    const Exported before = Read();
    const std::vector<Path> items = {kDate, k12, kAnalogue, kTop, kCreature, kPet, kFeed, kInfo, k24,
                                     {"表示", "全ｳｲﾝﾄﾞｳ最小化"}, {"表示"}, {"謎の装飾", "謎の生物"}};
    ASSERT_TRUE(seams::SendNotifyIconMenuEvent(form->hWnd(), 1, 0, GetParam()));  // the menu itself
    for (const Path& item : items)
        ASSERT_TRUE(seams::SendNotifyIconMenuEvent(form->hWnd(), 1, IdOf(item), GetParam())) << item.back();
    seams::SetTickCount([now = 0u]() mutable { return now += 1000; });  // a wait would end at once
    RunEvents(4 * int(items.size()) + 4);  // area's choices take a turn each
    EXPECT_TRUE(form->menuDate.Checked()) << "\"" << GetParam() << "\" on 日付 ran its command";
    ExpectSame(Read(), before);
    EXPECT_TRUE(seams::MessageBoxes().empty()) << "petting or feeding ran";
    EXPECT_EQ(seams::MinimizeAllCount(), 0);
    // The events did reach the menu: a click that comes after them runs its command.
    ASSERT_TRUE(seams::ChooseNotifyIconMenuItem(form->hWnd(), 1, kDate));
    EXPECT_FALSE(form->menuDate.Checked());
}

INSTANTIATE_TEST_SUITE_P(Tray, OtherEvent, ::testing::Values("hovered", "opened", "closed"),
                         [](const auto& info) { return std::string(info.param); });

// A person's choice in the window's own menu during a wait runs at once, inside the
// wait; the area's click that came meanwhile waits its turn.
TEST_F(StatusNotifierMenu, APersonsChoiceInAWaitRunsAtOnceTheAreasWaitsItsTurn)
{
    WriteSettings(kCreatureShown);
    Launch();
    const int pet = IdOf(kPet);
    seams::SetPopupMenuChooser([] { return kFeed; });
    bool given = false;
    platform::Timer meanwhile(200, [&] {
        if (given)
            return;
        given = true;
        ASSERT_TRUE(seams::ClickNotifyIconMenuItem(form->hWnd(), 1, pet));
        form->OnMouseDown(platform::kRightButton, 0, 300, 300);  // the face's menu: 食事
    }, platform::Timer::Phase::FromStart);
    meanwhile.SetEnabled(true);
    ASSERT_TRUE(seams::ClickNotifyIconMenuItem(form->hWnd(), 1, pet));
    for (int pass = 0; pass < 3000 && seams::MessageBoxes().size() < 3; ++pass)
        platform::DoEvents(10);
    meanwhile.SetEnabled(false);

    ASSERT_TRUE(given);
    EXPECT_EQ(Answers(), (std::vector<std::string>{"満足している", "よろこんでいる", "よろこんでいる"}));
}

}  // namespace
}  // namespace tokibako
