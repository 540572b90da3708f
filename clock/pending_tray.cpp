// Placeholder until the tray icon and the menu commands land.
#include "clock/form1.h"
#include "platform/user32.h"

namespace tokibako {

void Form1::AddTrayIcon() {}
void Form1::RemoveTrayIcon() {}
void Form1::SetTrayTip(const std::string&) {}
void Form1::ToggleVisibility() {}
std::int32_t Form1::MakeTopmost(platform::Window&) { return 0; }
std::int32_t Form1::MakeNotTopmost(platform::Window&) { return 0; }
void Form1::TopFrm(platform::Window&) {}
void Form1::NoTopFrm(platform::Window&) {}

// Gives only the end item a handler, so the program can still be closed from the menu while the
// other commands do nothing.
void Form1::WireMenuCommands()
{
    menuEnd.onClick = [this] { menuEnd_Click(); };
}
// Inverts the mark, so two calls on one item restore it. The empty click handlers below do not
// call it.
void Form1::FlipCheck(platform::MenuItem& item) { item.SetChecked(!item.Checked()); }
void Form1::menuTimeAMPM_Click() {}
void Form1::menuTime24_Click() {}
void Form1::menuTop_Click() {}
void Form1::menuMinimize_Click() {}
void Form1::menuMemory_Click() {}
void Form1::menuMin_Click() {}
void Form1::menuPaint_Click() {}
void Form1::menuMemo_Click() {}
void Form1::menuCalc_Click() {}

}  // namespace tokibako

namespace platform {
// Defined in the platform namespace rather than tokibako, so that calls qualified with platform::
// resolve to it.
std::int32_t SetForegroundWindow(std::uint32_t) { return 0; }
}  // namespace platform
