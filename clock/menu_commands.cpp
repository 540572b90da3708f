// The commands of the menu: the switches, always on top, the info window and minimise-all.
#include "clock/form1.h"
#include "info/form2.h"
#include "platform/user32.h"

namespace tokibako {

void Form1::WireMenuCommands()
{
    for (platform::MenuItem* item : {&menuAnalogue, &menuDate, &menuWebTime, &menuWinTime, &menuBack, &menuTimeInVis})
        item->onClick = [this, item] { FlipCheck(*item); };
    menuTimeAMPM.onClick = [this] { menuTimeAMPM_Click(); };
    menuTime24.onClick = [this] { menuTime24_Click(); };
    menuTop.onClick = [this] { menuTop_Click(); };
    menuMinimize.onClick = [this] { menuMinimize_Click(); };
    menuMemory.onClick = [this] { menuMemory_Click(); };
    menuMin.onClick = [this] { menuMin_Click(); };
    menuPaint.onClick = [this] { menuPaint_Click(); };
    menuMemo.onClick = [this] { menuMemo_Click(); };
    menuCalc.onClick = [this] { menuCalc_Click(); };
    menuEnd.onClick = [this] { menuEnd_Click(); };
    menuCcchiLove.onClick = [this] { menuCcchiLove_Click(); };
    menuCcchiFood.onClick = [this] { menuCcchiFood_Click(); };
    menuCcchiVis.onClick = [this] { menuCcchiVis_Click(); };
}

// A switch flips as a truth value does: true is -1, false 0, and the new value is the
// bitwise NOT of the old.
void Form1::FlipCheck(platform::MenuItem& item)
{
    const std::int16_t value = item.Checked() ? -1 : 0;
    item.SetChecked(static_cast<std::int16_t>(~value) != 0);
}

// Either item of the 12/24-hour pair flips both, so exactly one stays checked.
void Form1::menuTimeAMPM_Click()
{
    FlipCheck(menuTimeAMPM);
    FlipCheck(menuTime24);
}

void Form1::menuTime24_Click()
{
    FlipCheck(menuTime24);
    FlipCheck(menuTimeAMPM);
}

// The info window follows the clock window into or out of the band even while hidden.
void Form1::menuTop_Click()
{
    if (menuTop.Checked()) {
        NoTopFrm(*this);
        NoTopFrm(form2());
    } else {
        TopFrm(*this);
        TopFrm(form2());
    }
    FlipCheck(menuTop);
}

// Left-Windows + M: the desktop minimises every window.
void Form1::menuMinimize_Click()
{
    platform::keybd_event(platform::VK_LWIN, 0, 0, 0);
    platform::keybd_event(platform::kKeyM, 0, 0, 0);
    platform::keybd_event(platform::kKeyM, 0, platform::KEYEVENTF_KEYUP, 0);
    platform::keybd_event(platform::VK_LWIN, 0, platform::KEYEVENTF_KEYUP, 0);
}

void Form1::menuMemory_Click()
{
    FlipCheck(menuMemory);
    form2().SetVisible(menuMemory.Checked());
}

}  // namespace tokibako
