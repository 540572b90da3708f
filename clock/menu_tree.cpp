// The menu tree of the clock window and its switches. Their marks come from the settings
// file as the window loads, the first run's included (LoadSettings).
#include "clock/form1.h"

namespace tokibako {

void Form1::BuildMenuTree()
{
    menuTray.Add(menu1);
    menu1.Add(menuTime);
    menuTime.Add(menuTimeAMPM);
    menuTime.Add(menuTime24);
    menuTime.Add(bar1);
    menuTime.Add(menuTimeInVis);
    menuTime.Add(bar7);
    menuTime.Add(menuAnalogue);
    menu1.Add(menuDate);
    menu1.Add(menuWebTime);
    menu1.Add(menuWinTime);
    menu1.Add(bar2);
    menu1.Add(menuTop);
    menu1.Add(bar6);
    menu1.Add(menuMinimize);

    menuTray.Add(menu2);
    menu2.Add(menuBack);
    menu2.Add(menuCcchi);
    menuCcchi.Add(menuCcchiLove);
    menuCcchi.Add(menuCcchiFood);
    menuCcchi.Add(bar3);
    menuCcchi.Add(menuCcchiVis);

    menuTray.Add(menu3);
    menu3.Add(menuMin);
    menu3.Add(menuPaint);
    menu3.Add(menuMemo);
    menu3.Add(menuCalc);

    menuTray.Add(bar4);
    menuTray.Add(menuMemory);
    menuTray.Add(bar5);
    menuTray.Add(menuEnd);

    // The switches: the items whose check mark the program reads.
    for (platform::MenuItem* item : {&menuTimeAMPM, &menuTime24, &menuTimeInVis, &menuAnalogue, &menuDate,
                                     &menuWebTime, &menuWinTime, &menuTop, &menuBack, &menuCcchiVis, &menuMemory})
        item->SetCheckable(true);
}

}  // namespace tokibako
