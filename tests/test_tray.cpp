// The notification-area icon: its record byte by byte, the clicks that reach the clock
// window through it, hiding and restoring, and bringing both windows to the front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "info/form2.h"
#include "platform/ansi.h"
#include "platform/seams/seams.h"
#include "platform/shell32.h"
#include "platform/user32.h"

namespace platform::seams {
// Lives in the namespace of WindowPosCall so that argument-dependent lookup finds it when a whole
// vector of calls is compared with EXPECT_EQ.
bool operator==(const WindowPosCall& a, const WindowPosCall& b)
{
    // Every field counts, so a call that differs only in insertAfter, as the topmost and
    // not-topmost ones do, is a different call.
    return a.hWnd == b.hWnd && a.insertAfter == b.insertAfter && a.x == b.x && a.y == b.y && a.cx == b.cx &&
           a.cy == b.cy && a.flags == b.flags;
}
}  // namespace platform::seams

namespace tokibako {
namespace {

namespace seams = platform::seams;
using Bytes = std::vector<std::uint8_t>;

// The text form of kHiddenTipBytes, compared with the tip that the seam reports as text. The two
// must be changed together.
constexpr const char* kHiddenTip = "TokibakoDesk(非表示／ﾀﾞﾌﾞﾙｸﾘｯｸで復帰)";

// The two tooltips in Shift-JIS, each with its zero byte.
const Bytes kNormalTipBytes = {'T', 'o', 'k', 'i', 'b', 'a', 'k', 'o', 'D', 'e', 's', 'k', 0};
// 38 bytes with the zero, against 13 for the normal tip, so a normal tip written over this one
// leaves a tail behind.
const Bytes kHiddenTipBytes = {'T',  'o',  'k',  'i',  'b',  'a',  'k',  'o',  'D',  'e',
                               's',  'k',  '(',  0x94, 0xF1, 0x95, 0x5C, 0x8E, 0xA6, 0x81,
                               0x5E, 0xC0, 0xDE, 0xCC, 0xDE, 0xD9, 0xB8, 0xD8, 0xAF, 0xB8,
                               0x82, 0xC5, 0x95, 0x9C, 0x8B, 0x41, ')',  0};

void PutU32(Bytes& bytes, std::uint32_t v)
{
    // Lowest byte first, whatever the byte order of the machine running the test: 512 goes in as
    // 00 02 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(std::uint8_t(v >> (8 * i)));
}

// The record as it should read: the six fields, then the 65 tooltip bytes.
Bytes Record(std::uint32_t hWnd, std::uint32_t hIcon, const Bytes& tip)
{
    Bytes bytes;
    for (std::uint32_t field : {89u, hWnd, 1u, 7u, 512u, hIcon})
        PutU32(bytes, field);
    bytes.insert(bytes.end(), tip.begin(), tip.end());
    // Six fields of 4 bytes make 24, and 65 tip bytes bring the record to 89. The 13-byte normal
    // tip ends at byte 37, so 52 zeros follow it. A tip longer than 65 bytes would be cut here.
    bytes.resize(89, 0);
    return bytes;
}

// Goes through the real encoder, so that the layout is checked as well as the field values. The
// vector makes the result comparable with Record().
Bytes BytesOf(const platform::NOTIFYICONDATA& record)
{
    const auto bytes = platform::EncodeNotifyIconData(record);
    return Bytes(bytes.begin(), bytes.end());
}

class TrayTest : public ::testing::Test {
protected:
    // Recording starts before the icon is added, so the NIM_ADD is call 0 of NotifyIconCalls() in
    // each test. The tests that count calls rely on that.
    void SetUp() override
    {
        seams::RecordNotifyIcon(true);
        seams::RecordWindowPos(true);
        seams::CapturePopupMenus(true);
        form = std::make_unique<Form1>();
        form->Show();
        form->AddTrayIcon();
    }
    // The icon is taken down while its window still exists, and recording stops only after the
    // window is gone.
    void TearDown() override
    {
        form->RemoveTrayIcon();
        form.reset();
        seams::RecordNotifyIcon(false);
        seams::RecordWindowPos(false);
        seams::CapturePopupMenus(false);
    }

    std::uint32_t NormalIcon() const { return form->Picture1.picture()->Handle(); }
    std::uint32_t HiddenIcon() const { return form->Picture2.picture()->Handle(); }
    // An icon is found by its window and its identifier. The 1 is the identifier that Record()
    // writes as its third field.
    std::optional<seams::NotifyIconShown> Shown() const { return seams::ShownNotifyIcon(form->hWnd(), 1); }
    void Click(seams::TrayClick click) const { seams::ClickNotifyIcon(form->hWnd(), 1, click); }

    std::unique_ptr<Form1> form;
};

// Checks the same 89 bytes twice, in the form's own record and in the copy handed over with the
// call, then what the notification area made of them.
TEST_F(TrayTest, AddingPutsUpTheSmilingFaceWithTheNormalTip)
{
    const Bytes expected = Record(form->hWnd(), NormalIcon(), kNormalTipBytes);
    EXPECT_EQ(BytesOf(form->trayRecord), expected);
    ASSERT_EQ(seams::NotifyIconCalls().size(), 1u);
    EXPECT_EQ(seams::NotifyIconCalls()[0].message, platform::NIM_ADD);
    EXPECT_EQ(Bytes(seams::NotifyIconCalls()[0].record.begin(), seams::NotifyIconCalls()[0].record.end()), expected);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->tip, "TokibakoDesk");
    EXPECT_EQ(Shown()->hIcon, NormalIcon());
}

TEST_F(TrayTest, HidingAndRestoringSwitchTheLookAndLeaveTheLongTipsTail)
{
    // Keeps the information window out of it, so that only the clock window and its icon change.
    form->menuMemory.SetChecked(false);

    form->ToggleVisibility();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(BytesOf(form->trayRecord), Record(form->hWnd(), HiddenIcon(), kHiddenTipBytes));
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->tip, kHiddenTip);
    EXPECT_EQ(Shown()->hIcon, HiddenIcon());

    form->ToggleVisibility();
    EXPECT_TRUE(form->Visible());
    Bytes tip = kHiddenTipBytes;
    // The 13 normal bytes, zero included, overwrite the start of the long tip: the zero lands on
    // the "(" at index 12, and indexes 13 to 37 keep their old bytes. The shown tip still reads
    // "TokibakoDesk", because reading stops at the first zero.
    std::copy(kNormalTipBytes.begin(), kNormalTipBytes.end(), tip.begin());
    EXPECT_EQ(BytesOf(form->trayRecord), Record(form->hWnd(), NormalIcon(), tip));
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->tip, "TokibakoDesk");
    EXPECT_EQ(Shown()->hIcon, NormalIcon());

    // Call 0 is the add from SetUp, and each toggle adds one change. The icon is modified in
    // place, not deleted and added again.
    const auto& calls = seams::NotifyIconCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].message, platform::NIM_MODIFY);
    EXPECT_EQ(calls[2].message, platform::NIM_MODIFY);
}

TEST_F(TrayTest, TheInfoWindowFlipsOnlyWithMenuMemory)
{
    const struct {
        bool memory;
        bool infoShownBefore;
        bool infoShownWhileHidden;
    } cases[] = {
        {true, true, false},
        {true, false, true},  // a flip, not a copy of the clock window's state
        {false, true, true},
        {false, false, false},
    };
    // Each case toggles twice and so leaves the clock window visible, which is the state the next
    // case starts from.
    for (const auto& c : cases) {
        form->menuMemory.SetChecked(c.memory);
        form->form2().SetVisible(c.infoShownBefore);
        form->ToggleVisibility();
        EXPECT_FALSE(form->Visible());
        EXPECT_EQ(form->form2().Visible(), c.infoShownWhileHidden) << c.memory << c.infoShownBefore;
        form->ToggleVisibility();
        EXPECT_TRUE(form->Visible());
        // Two flips cancel out, so the information window is back where it was, with or without
        // menuMemory.
        EXPECT_EQ(form->form2().Visible(), c.infoShownBefore) << c.memory << c.infoShownBefore;
    }
}

TEST_F(TrayTest, WithoutMenuMemoryTheInfoWindowIsNotEvenCreated)
{
    form->menuMemory.SetChecked(false);
    form->ToggleVisibility();
    form->ToggleVisibility();
    // Asks Form2Loaded() and not form2(), because referring to the information window is enough to
    // create it, which would spoil the check.
    EXPECT_FALSE(form->Form2Loaded());
}

TEST_F(TrayTest, RemovingTakesTheIconDown)
{
    form->RemoveTrayIcon();
    EXPECT_FALSE(Shown());
    ASSERT_EQ(seams::NotifyIconCalls().size(), 2u);
    EXPECT_EQ(seams::NotifyIconCalls()[1].message, platform::NIM_DELETE);
    form->AddTrayIcon();  // for the tear-down
}

// The mouse-move x values that carry a notification, and what each does.
enum class Effect { None, Raise, Toggle, Menu };

// The x value is rounded to a whole number first and then divided by 15 with the remainder
// dropped. 7739.4 becomes 7739, which is 515 and a remainder of 14, while 7739.5 becomes 7740,
// exactly 516. Dividing before rounding would give 515 for both.
TEST_F(TrayTest, MouseMovesAreDecodedIntoTheThreeCodes)
{
    const struct {
        float x;
        Effect effect;
    } cases[] = {
        {514 * 15.0f, Effect::Raise},
        {515 * 15.0f, Effect::Toggle},
        {516 * 15.0f, Effect::Menu},
        {7724.4f, Effect::Raise},   // rounds to 7724, 514 pixels and a bit
        {7739.4f, Effect::Toggle},  // rounds to 7739, still inside 515
        {7739.5f, Effect::Menu},    // ties to even: 7740, 516
        {512 * 15.0f, Effect::None},
        {513 * 15.0f, Effect::None},
        {517 * 15.0f, Effect::None},
        {0.0f, Effect::None},
        {1769.0f, Effect::None},  // a real move at the right edge of the face
        {-15.0f, Effect::None},
    };
    // With menuTop checked a raise makes no SetWindowPos calls, and the Raise cases could not be
    // told from None.
    form->menuTop.SetChecked(false);
    form->menuMemory.SetChecked(false);
    for (const auto& c : cases) {
        // Both logs grow from case to case, so they are emptied before each move to let the counts
        // below speak for one move only.
        seams::WindowPosCalls().clear();
        seams::PopupMenus().clear();
        form->OnMouseMove(0, 0, c.x, 0);
        // One raise makes four calls: each of the two windows is set topmost and then not topmost.
        EXPECT_EQ(seams::WindowPosCalls().size(), c.effect == Effect::Raise ? 4u : 0u) << c.x;
        EXPECT_EQ(!form->Visible(), c.effect == Effect::Toggle) << c.x;
        EXPECT_EQ(seams::PopupMenus(), c.effect == Effect::Menu ? std::vector<std::string>{"ﾒﾆｭｰ"}
                                                                : std::vector<std::string>{})
            << c.x;
        // Only a Toggle case leaves the window hidden. It is brought back so that the next case
        // can again read "hidden" as "toggled".
        if (!form->Visible())
            form->ToggleVisibility();
    }
}

TEST_F(TrayTest, ALeftClickBringsBothWindowsForwardUnlessAlwaysOnTop)
{
    form->menuTop.SetChecked(false);
    Click(seams::TrayClick::Click);
    ASSERT_TRUE(form->Form2Loaded());  // referring to it made it, hidden
    EXPECT_FALSE(form->form2().Visible());
    // Read after the click, since the information window and its handle exist only from then on.
    const std::uint32_t clock = form->hWnd(), info = form->form2().hWnd();
    const std::vector<seams::WindowPosCall> expected = {
        {clock, platform::HWND_TOPMOST, 0, 0, 0, 0, 3},
        {info, platform::HWND_TOPMOST, 0, 0, 0, 0, 3},
        {clock, platform::HWND_NOTOPMOST, 0, 0, 0, 0, 3},
        {info, platform::HWND_NOTOPMOST, 0, 0, 0, 0, 3},
    };
    // The order is part of the check: both windows go topmost before either is released. Releasing
    // puts a window behind the topmost ones but above the ordinary ones, so both end up in front
    // without staying there for good.
    EXPECT_EQ(seams::WindowPosCalls(), expected);

    seams::WindowPosCalls().clear();
    form->menuTop.SetChecked(true);
    Click(seams::TrayClick::Click);
    EXPECT_TRUE(seams::WindowPosCalls().empty());
}

TEST_F(TrayTest, DoubleClicksOnTheIconHideAndRestore)
{
    form->menuMemory.SetChecked(true);
    // Shown beforehand because menuMemory flips this window: it must start visible to be hidden
    // along with the clock window.
    form->form2().Show();
    Click(seams::TrayClick::DoubleClick);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->form2().Visible());
    EXPECT_EQ(Shown()->hIcon, HiddenIcon());
    Click(seams::TrayClick::DoubleClick);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->form2().Visible());
    EXPECT_EQ(Shown()->hIcon, NormalIcon());
}

// A host of the StatusNotifierItem kind reports clicks only, and some report a double-click
// as a single click: there a click on a hidden window's icon brings it back, and another
// one right behind it only brings it forward. An XEmbed tray reports double-clicks, and a
// click there only brings the window forward.
TEST_F(TrayTest, OnAHostThatReportsOnlyClicksAClickBringsAHiddenWindowBack)
{
    // In the third case three clicks arrive on a hidden window: the first restores it without a
    // raise, and the other two raise it, giving 2 raises or 8 calls. On XEmbed a click on a hidden
    // window makes its four calls and leaves it hidden.
    const struct {
        seams::TrayHost host;
        bool hidden;
        int clicks;
        bool shownAfter;
        std::size_t raises;  // the four SetWindowPos calls of each click that brought it forward
    } cases[] = {
        {seams::TrayHost::StatusNotifierItem, true, 1, true, 0},
        {seams::TrayHost::StatusNotifierItem, true, 2, true, 1},
        {seams::TrayHost::StatusNotifierItem, true, 3, true, 2},
        {seams::TrayHost::StatusNotifierItem, false, 1, true, 1},
        {seams::TrayHost::XEmbed, true, 1, false, 1},
        {seams::TrayHost::XEmbed, false, 1, true, 1},
    };
    form->menuTop.SetChecked(false);
    form->menuMemory.SetChecked(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.host == seams::TrayHost::XEmbed ? "XEmbed" : "StatusNotifierItem")
                                          << (c.hidden ? ", hidden, " : ", shown, ") << c.clicks << " clicks");
        // A fresh icon: no click of an earlier case is still fresh.
        form->RemoveTrayIcon();
        // The host is switched while no icon is up, so the add that follows puts the icon on the
        // new host.
        seams::SetTrayHost(c.host);
        form->AddTrayIcon();
        if (form->Visible() == c.hidden)
            form->ToggleVisibility();
        // Cleared only once the window is in its starting state, so that just the clicks under
        // test are counted.
        seams::WindowPosCalls().clear();
        seams::ClickNotifyIcon(form->hWnd(), 1, seams::TrayClick::Click, c.clicks);
        EXPECT_EQ(form->Visible(), c.shownAfter);
        EXPECT_EQ(Shown()->hIcon, c.shownAfter ? NormalIcon() : HiddenIcon());
        EXPECT_EQ(seams::WindowPosCalls().size(), 4 * c.raises);
    }
    // Drops the chosen host, so that the last case's choice does not carry over into later tests.
    seams::SetTrayHost(std::nullopt);
}

TEST_F(TrayTest, ADoubleClickOnTheFaceHidesAsWell)
{
    form->menuMemory.SetChecked(false);
    // Calls the window's own handler directly, without the icon, and must end in the same hidden
    // state and tip.
    form->OnDblClick();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(Shown()->tip, kHiddenTip);
}

TEST_F(TrayTest, ARightClickOpensTheMenuEvenWhileHidden)
{
    form->menuMemory.SetChecked(false);
    // Switched on only now, so that creating and showing the window in SetUp leaves no entries in
    // the order checked below.
    seams::RecordCallOrder(true);
    Click(seams::TrayClick::RightClick);
    form->ToggleVisibility();
    Click(seams::TrayClick::RightClick);
    EXPECT_EQ(seams::PopupMenus(), (std::vector<std::string>{"ﾒﾆｭｰ", "ﾒﾆｭｰ"}));
    EXPECT_FALSE(form->Visible());
    // Each time the window is brought to the foreground before the menu pops up.
    const std::string foreground = "SetForegroundWindow " + std::to_string(form->hWnd());
    EXPECT_EQ(seams::CallOrder(),
              (std::vector<std::string>{foreground, "PopupMenu ﾒﾆｭｰ", foreground, "PopupMenu ﾒﾆｭｰ"}));
    seams::RecordCallOrder(false);
}

// The right button's handler lets pending events run before its menu opens: a burst of
// right clicks runs one inside another only a few deep, and every one of them still opens
// the menu, in order.
TEST_F(TrayTest, ABurstOfRightClicksNestsOnlyAFewDeepAndEachOpensTheMenu)
{
    constexpr int kClicks = 10000;
    seams::RecordCallOrder(true);
    seams::ClickNotifyIcon(form->hWnd(), 1, seams::TrayClick::RightClick, kClicks);
    // A copy, taken before recording is switched off.
    const std::vector<std::string> calls = seams::CallOrder();
    seams::RecordCallOrder(false);
    const auto firstMenu = std::find(calls.begin(), calls.end(), "PopupMenu ﾒﾆｭｰ");
    ASSERT_NE(firstMenu, calls.end());
    // Each handler logs its SetForegroundWindow before its menu, so the entries ahead of the first
    // menu show how many handlers were open inside one another. Unlimited nesting would put up to
    // 10000 there and could exhaust the stack.
    EXPECT_LE(firstMenu - calls.begin(), 8) << "right clicks running inside one another before the first menu";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PopupMenu ﾒﾆｭｰ"), kClicks);
    EXPECT_EQ(seams::PopupMenus().size(), std::size_t(kClicks));
}

TEST_F(TrayTest, TheIconAcceptsOneAddAndChangesOnlyWhileItExists)
{
    // SetUp has already added this window and identifier, so a second add is refused with 0.
    EXPECT_EQ(platform::Shell_NotifyIconA(platform::NIM_ADD, form->trayRecord), 0);
    platform::NOTIFYICONDATA other = form->trayRecord;
    other.uID = 2;
    EXPECT_EQ(platform::Shell_NotifyIconA(platform::NIM_MODIFY, other), 0);
    EXPECT_EQ(platform::Shell_NotifyIconA(platform::NIM_DELETE, other), 0);
    other.cbSize = 20;  // too short to name a window
    EXPECT_EQ(platform::Shell_NotifyIconA(platform::NIM_ADD, other), 0);
    EXPECT_FALSE(seams::ShownNotifyIcon(form->hWnd(), 2));
}

TEST_F(TrayTest, TheTipEndsAtItsZeroByteOrAtTheRecordsSize)
{
    platform::NOTIFYICONDATA record = form->trayRecord;
    // An identifier of its own, since an add under the form's identifier would be refused.
    record.uID = 3;
    std::fill(record.szTip.begin(), record.szTip.end(), std::uint8_t('x'));
    record.szTip[0] = 0x82;  // ひ
    record.szTip[1] = 0xD0;
    ASSERT_NE(platform::Shell_NotifyIconA(platform::NIM_ADD, record), 0);
    // No zero byte is left in the 65: the two-byte ひ and 63 single bytes fill the field, and
    // reading must stop at its end.
    EXPECT_EQ(seams::ShownNotifyIcon(form->hWnd(), 3)->tip, "ひ" + std::string(63, 'x'));
    // The six fields take 24 bytes, which leaves 5 of the tip: two for ひ and three for "xxx".
    record.cbSize = 24 + 5;
    ASSERT_NE(platform::Shell_NotifyIconA(platform::NIM_MODIFY, record), 0);
    EXPECT_EQ(seams::ShownNotifyIcon(form->hWnd(), 3)->tip, "ひxxx");
    // TearDown removes only the form's own icon, so this one has to go here.
    platform::Shell_NotifyIconA(platform::NIM_DELETE, record);
}

TEST(Ansi, ShiftJisBothWays)
{
    // The length is given for "A\0B" because a plain literal would end at its zero byte; the
    // conversion must carry that byte through both ways. Half-width kana take one byte each, the
    // voicing mark included, so the nine characters of ﾀﾞﾌﾞﾙｸﾘｯｸ make nine bytes.
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"TokibakoDesk", "TokibakoDesk"},
        {std::string("A\0B", 3), std::string("A\0B", 3)},
        {"非表示", "\x94\xF1\x95\x5C\x8E\xA6"},
        {"ﾀﾞﾌﾞﾙｸﾘｯｸ", "\xC0\xDE\xCC\xDE\xD9\xB8\xD8\xAF\xB8"},
        {"／", "\x81\x5E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::TextToAnsi(c.text), c.bytes) << c.text;
        EXPECT_EQ(platform::AnsiToText(c.bytes), c.text) << c.text;
    }
}

TEST(Ansi, WhatHasNoCodeBecomesAQuestionMark)
{
    // One question mark stands for the whole character, not for each of its four UTF-8 bytes. In
    // the next line the literal is split because "b" would otherwise be read as a further hex
    // digit of \xFF.
    EXPECT_EQ(platform::TextToAnsi("a😀b"), "a?b");
    EXPECT_EQ(platform::TextToAnsi("a\xFF" "b"), "a?b");
    EXPECT_EQ(platform::AnsiToText("a\x82"), "a?");  // a lead byte without its second
}

}  // namespace
}  // namespace tokibako
