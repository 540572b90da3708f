// The creature: a grey smiling face that takes one random 15-twip step per tick.
#include <cmath>

#include "clock/form1.h"
#include "platform/datetime.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"

namespace tokibako {

// The direction of this tick's step, from the next random number: up and down come out
// half as often as left and right.
std::uint8_t Form1::CreatureDirection()
{
    return std::uint8_t(std::nearbyint(3.0f * platform::Rnd()));
}

void Form1::DrawCreature(std::uint8_t direction)
{
    if (!menuCcchiVis.Checked())
        return;
    StepCreature(direction);
    platform::Surface& s = surface();
    s.SetFontName(platform::kSymbols);
    s.SetFontSize(8);
    s.SetFontBold(false);
    s.SetForeColor(platform::RGB(127, 127, 127));
    s.SetCurrentX(creatureX);
    s.SetCurrentY(creatureY);
    s.Print("J");
}

// One step in the direction, where the face leaves room; a hidden creature stands still.
void Form1::StepCreature(std::uint8_t direction)
{
    if (!menuCcchiVis.Checked())
        return;
    switch (direction) {
    case 0:
        if (creatureY > 0)
            creatureY = std::int16_t(creatureY - 15);
        break;
    case 1:
        if (float(creatureX + 120) < ScaleWidth())
            creatureX = std::int16_t(creatureX + 15);
        break;
    case 2:
        if (creatureX > 0)
            creatureX = std::int16_t(creatureX - 15);
        break;
    case 3:
        if (float(creatureY + 120) < ScaleHeight())
            creatureY = std::int16_t(creatureY + 15);
        break;
    default:
        break;
    }
}

// Petting and feeding change nothing about the creature; it answers after a second.
void Form1::menuCcchiLove_Click()
{
    Wait(1000);
    platform::MsgBox("よろこんでいる", "謎の生物", platform::kMsgBoxPlain);
}

void Form1::menuCcchiFood_Click()
{
    Wait(1000);
    platform::MsgBox("満足している", "謎の生物", platform::kMsgBoxPlain);
}

void Form1::menuCcchiVis_Click()
{
    FlipCheck(menuCcchiVis);
    menuCcchiLove.SetEnabled(menuCcchiVis.Checked());
    menuCcchiFood.SetEnabled(menuCcchiVis.Checked());
}

}  // namespace tokibako
