// The refresh cycle: ten times a second the face is wiped and drawn again.
#include <cmath>

#include "clock/fonts.h"
#include "clock/form1.h"
#include "platform/datetime.h"

namespace tokibako {

void Form1::Timer1_Timer()
{
    platform::Surface& s = surface();
    s.Cls();
    DrawBackground();
    s.SetCurrentY(150);
    DrawTime();
    s.SetCurrentY(400);
    DrawDate();
    s.SetCurrentY(650);
    DrawBeat();
    s.SetCurrentY(900);
    DrawUptime();
}

void Form1::DrawBackground()
{
    platform::Surface& s = surface();
    // Up and down come out half as often as left and right.
    DrawCreature(std::uint8_t(std::nearbyint(3.0f * platform::Rnd())));

    s.SetCurrentX(120);
    s.SetCurrentY(450);
    s.SetForeColor(platform::RGB(255, 255, 255));
    s.SetFontName(kPGothic);
    s.SetFontBold(true);
    s.SetFontItalic(true);
    s.SetFontSize(16);
    if (menuBack.Checked())
        s.Print("Tokibako!!");

    DrawHands();

    // Bold stays on from the title: the readouts are printed bold.
    s.SetForeColor(platform::RGB(0, 0, 0));
    s.SetFontName(kGothic);
    s.SetFontItalic(false);
    s.SetFontSize(9);
}

}  // namespace tokibako
