// The notification-area icon and hiding and restoring the windows through it.
#include "clock/form1.h"
#include "info/form2.h"
#include "platform/ansi.h"
#include "platform/user32.h"

namespace tokibako {

namespace {
constexpr const char* kNormalTip = "TokibakoDesk";
constexpr const char* kHiddenTip = "TokibakoDesk(非表示／ﾀﾞﾌﾞﾙｸﾘｯｸで復帰)";
}  // namespace

void Form1::AddTrayIcon()
{
    trayRecord.cbSize = 89;
    trayRecord.hWnd = hWnd();
    trayRecord.uID = 1;
    trayRecord.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
    trayRecord.uCallbackMessage = platform::WM_MOUSEMOVE;
    trayRecord.hIcon = Picture1.picture()->Handle();
    SetTrayTip(kNormalTip);
    platform::Shell_NotifyIconA(platform::NIM_ADD, trayRecord);
    // A notification area that opens the icon's menu by itself tells us of no right
    // click: it gets the program's menu to show.
    platform::SetNotifyIconMenu(trayRecord.hWnd, trayRecord.uID, menuTray);
}

void Form1::RemoveTrayIcon()
{
    platform::Shell_NotifyIconA(platform::NIM_DELETE, trayRecord);
}

// Only the bytes of the new text and its zero byte are written: what a longer earlier
// text left behind stays after the zero.
void Form1::SetTrayTip(const std::string& text)
{
    std::string withEnd = text;
    withEnd.push_back('\0');
    const std::string bytes = platform::TextToAnsi(withEnd);
    for (std::size_t i = 0; i < bytes.size() && i < trayRecord.szTip.size(); ++i)
        trayRecord.szTip[i] = static_cast<std::uint8_t>(bytes[i]);
}

void Form1::ToggleVisibility()
{
    SetVisible(!Visible());
    if (menuMemory.Checked()) {
        Form2& info = form2();
        info.SetVisible(!info.Visible());
    }
    if (!Visible()) {
        SetTrayTip(kHiddenTip);
        trayRecord.hIcon = Picture2.picture()->Handle();
    } else {
        SetFocus();
        SetTrayTip(kNormalTip);
        trayRecord.hIcon = Picture1.picture()->Handle();
    }
    platform::Shell_NotifyIconA(platform::NIM_MODIFY, trayRecord);
}

}  // namespace tokibako
