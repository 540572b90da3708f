// The refresh cycle: each tick wipes the face and draws it again, and says how long
// nothing on it changes, so that the ticks in between are not woken for.
#include <algorithm>

#include "clock/beat_text.h"
#include "clock/form1.h"
#include "platform/datetime.h"
#include "platform/fonts.h"

namespace tokibako {

void Form1::Timer1_Timer()
{
    platform::Surface& s = surface();
    drawn = {};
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
    // The ticks until then would draw the same face again: they need not be woken for.
    Timer1.NothingChangesFor(MsUntilTheFaceChanges());
}

// A tick slept over still draws its random number and, shown or not, the creature's step.
void Form1::Timer1_Skipped(std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i)
        StepCreature(CreatureDirection());
}

std::int64_t MsToNextSecond(const platform::DateTime& t)
{
    return 1000 - t.millisecond;
}

std::int64_t MsToMidnight(const platform::DateTime& t)
{
    return 86400000 - ((t.hour * 60 + t.minute) * 60 + t.second) * std::int64_t(1000) - t.millisecond;
}

std::int64_t MsToNextUptimeSecond(std::uint32_t n)
{
    // At the wrap the count starts again at 00:00:00, whatever second it stood at.
    return std::min<std::int64_t>(1000 - n % 1000, (std::int64_t(1) << 32) - n);
}

// What this tick drew changes by itself when the first of its readings moves on; the
// creature steps on every tick.
std::int64_t Form1::MsUntilTheFaceChanges() const
{
    if (menuCcchiVis.Checked())
        return 0;
    std::int64_t ms = platform::Timer::kForever;
    if (drawn.time)
        ms = std::min(ms, MsToNextSecond(*drawn.time));
    if (drawn.hands)
        ms = std::min(ms, MsToNextSecond(*drawn.hands));
    if (drawn.date)
        ms = std::min(ms, MsToMidnight(*drawn.date));
    if (drawn.beat)
        ms = std::min(ms, MsToNextBeat(*drawn.beat));
    if (drawn.uptime)
        ms = std::min(ms, MsToNextUptimeSecond(*drawn.uptime));
    return ms;
}

void Form1::DrawBackground()
{
    platform::Surface& s = surface();
    DrawCreature(CreatureDirection());

    s.SetCurrentX(120);
    s.SetCurrentY(450);
    s.SetForeColor(platform::kWhite);
    s.SetFontName(platform::kPGothic);
    s.SetFontBold(true);
    s.SetFontItalic(true);
    s.SetFontSize(16);
    if (menuBack.Checked())
        s.Print("Tokibako!!");

    DrawHands();

    // Bold stays on from the title: the readouts are printed bold.
    s.SetForeColor(platform::kBlack);
    s.SetFontName(platform::kGothic);
    s.SetFontItalic(false);
    s.SetFontSize(9);
}

}  // namespace tokibako
