// The icon's menu on a notification area that shows it by itself (StatusNotifierItem):
// the program's menu with its check marks as they stand when it opens, and its choices
// running the program's commands. An XEmbed tray gets no menu: its right click reaches
// the window, which opens the menu itself.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "platform/menu.h"
#include "platform/seams.h"

namespace tokibako {
namespace {

namespace seams = platform::seams;
using Exported = std::vector<seams::ExportedMenuItem>;

// What a host should show for a menu tree: its visible items, a mark only where checked.
Exported Expected(const platform::MenuItem& menu)
{
    Exported items;
    for (const platform::MenuItem* child : menu.Items()) {
        if (!child->Visible())
            continue;
        seams::ExportedMenuItem item;
        item.caption = child->Caption();
        item.enabled = child->IsSeparator() || child->Enabled();
        item.checkable = child->Items().empty() && child->Checked();
        item.checked = item.checkable;
        item.items = Expected(*child);
        items.push_back(std::move(item));
    }
    return items;
}

void ExpectSame(const Exported& shown, const Exported& expected, const std::string& where)
{
    ASSERT_EQ(shown.size(), expected.size()) << where;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string at = where + "/" + expected[i].caption;
        EXPECT_EQ(shown[i].caption, expected[i].caption) << at;
        EXPECT_EQ(shown[i].enabled, expected[i].enabled) << at;
        EXPECT_EQ(shown[i].checkable, expected[i].checkable) << at;
        EXPECT_EQ(shown[i].checked, expected[i].checked) << at;
        ExpectSame(shown[i].items, expected[i].items, at);
    }
}

const seams::ExportedMenuItem* Find(const Exported& items, const std::vector<std::string>& path)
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
        seams::CaptureMinimizeAll(true);
        form = std::make_unique<Form1>();
        form->Show();
        form->AddTrayIcon();
    }
    void TearDown() override
    {
        form->RemoveTrayIcon();
        form.reset();
        seams::CapturePopupMenus(false);
        seams::CaptureMinimizeAll(false);
        seams::SetTrayHost(std::nullopt);
    }
    std::optional<Exported> Shown() { return seams::NotifyIconMenu(form->hWnd(), 1); }
    bool OnStatusNotifierHost() const { return GetParam() == seams::TrayHost::StatusNotifierItem; }

    std::unique_ptr<Form1> form;
};

TEST_P(TrayMenu, OnlyAHostThatShowsTheMenuItselfGetsIt)
{
    const std::optional<Exported> shown = Shown();
    ASSERT_EQ(shown.has_value(), OnStatusNotifierHost());
    if (shown)
        ExpectSame(*shown, Expected(form->menuTray), "ﾒﾆｭｰ");
    // Where the tray reports the right click, the window opens the menu as before.
    if (!OnStatusNotifierHost()) {
        seams::ClickNotifyIcon(form->hWnd(), 1, seams::TrayClick::RightClick);
        EXPECT_EQ(seams::PopupMenus(), std::vector<std::string>{"ﾒﾆｭｰ"});
    }
}

// A choice in the host's menu, and the marks it leaves for the next opening.
struct Choice {
    const char* name;
    std::vector<std::string> captions;
    std::function<bool(const Form1&)> before, after;
    bool markedAfter;  // the chosen item's mark at the next opening
};

const Choice kChoices[] = {
    {"TwentyFourHours", {"表示", "時刻", "24時間表記"},
     [](const Form1& f) { return f.menuTimeAMPM.Checked() && !f.menuTime24.Checked(); },
     [](const Form1& f) { return !f.menuTimeAMPM.Checked() && f.menuTime24.Checked(); }, true},
    {"DateLine", {"表示", "日付"}, [](const Form1& f) { return f.menuDate.Checked(); },
     [](const Form1& f) { return !f.menuDate.Checked(); }, false},
    {"ShowTheCreature", {"謎の装飾", "謎の生物", "表示する"},
     [](const Form1& f) { return f.menuCcchiVis.Checked(); },
     [](const Form1& f) { return !f.menuCcchiVis.Checked() && !f.menuCcchiLove.Enabled(); }, false},
};

class StatusNotifierMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        seams::SetTrayHost(seams::TrayHost::StatusNotifierItem);
        form = std::make_unique<Form1>();
        form->Show();
        form->AddTrayIcon();
    }
    void TearDown() override
    {
        form->RemoveTrayIcon();
        form.reset();
        seams::SetTrayHost(std::nullopt);
    }
    std::unique_ptr<Form1> form;
};

TEST_F(StatusNotifierMenu, TheMarksAreThoseOfTheMomentTheMenuOpens)
{
    // Changed by the program, not through this menu: the settings, the window's own menu.
    form->menuDate.SetChecked(false);
    form->menuTop.SetChecked(!form->menuTop.Checked());
    form->menuCcchiVis.SetChecked(false);
    form->menuCcchiLove.SetEnabled(false);
    const Exported shown = *seams::NotifyIconMenu(form->hWnd(), 1);
    ExpectSame(shown, Expected(form->menuTray), "ﾒﾆｭｰ");
    const auto* date = Find(shown, {"表示", "日付"});
    ASSERT_NE(date, nullptr);
    EXPECT_FALSE(date->checked);
    const auto* pet = Find(shown, {"謎の装飾", "謎の生物", "なでる"});
    ASSERT_NE(pet, nullptr);
    EXPECT_FALSE(pet->enabled);
}

class TrayMenuChoices : public StatusNotifierMenu, public ::testing::WithParamInterface<Choice> {};

TEST_P(TrayMenuChoices, RunTheCommandAndShowItsMarksNextTime)
{
    const Choice& c = GetParam();
    ASSERT_TRUE(c.before(*form));
    ASSERT_TRUE(seams::ChooseNotifyIconMenuItem(form->hWnd(), 1, c.captions));
    EXPECT_TRUE(c.after(*form));
    const Exported shown = *seams::NotifyIconMenu(form->hWnd(), 1);
    ExpectSame(shown, Expected(form->menuTray), "ﾒﾆｭｰ");
    const auto* chosen = Find(shown, c.captions);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->checked, c.markedAfter);
}

INSTANTIATE_TEST_SUITE_P(Tray, TrayMenuChoices, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Tray, TrayMenu,
                         ::testing::Values(seams::TrayHost::XEmbed, seams::TrayHost::StatusNotifierItem),
                         [](const auto& info) {
                             return std::string(info.param == seams::TrayHost::XEmbed ? "XEmbed"
                                                                                       : "StatusNotifierItem");
                         });

}  // namespace
}  // namespace tokibako
