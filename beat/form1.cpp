// The companion's window: its design and its tick.
#include "beat/form1.h"

#include <algorithm>

#include "clock/beat_text.h"
#include "platform/datetime.h"
#include "platform/fonts.h"
#include "platform/types.h"

namespace kei {

namespace {
platform::WindowDesign KeiDesign()
{
    platform::WindowDesign d;
    d.name = "Form1";
    d.caption = "@kei!!";
    d.titleBar = true;
    // The tick draws straight to the window; nothing keeps the picture.
    d.persistentImage = false;
    d.centred = true;
    // Less than a line of the font high: only the top of the time of day shows.
    d.clientWidth = 840;
    d.clientHeight = 135;
    return d;
}
}  // namespace

const std::vector<std::string>& IconRows()
{
    static const std::vector<std::string> rows = {
        "KKKKKKKKKKKKKKKK",
        "KWWWWWWWWWWWWWWK",
        "KWWKKKWWWWKKKWWK",
        "KWKWWWWWWWWWWKWK",
        "KWWWWWWWWWWWWWWK",
        "KWWWWWWWKWWWWWWK",
        "KWKKKKWWWWKKKWWK",
        "KWKWKWKWKWKWWKWK",
        "KWKWKWKWKWKWWKWK",
        "KWKWKWKWKWKWWKWK",
        "KWWWWWWWWWWWWWWK",
        "KWWWKWWWWWWKWWWK",
        "KWWKKKWWWWKKKWWK",
        "KWWWWWKKKKWWWWWK",
        "KWWWWWWWWWWWWWWK",
        "KKKKKKKKKKKKKKKK",
    };
    return rows;
}

const std::vector<std::pair<char, platform::Colour>>& IconPalette()
{
    static const std::vector<std::pair<char, platform::Colour>> palette = {
        {'W', platform::RGB(255, 255, 255)}, {'K', platform::RGB(0, 0, 0)}};
    return palette;
}

// The ticks count from the start, so "@kei!!" stands for the first quarter second.
Form1::Form1()
    : platform::Window(KeiDesign()),
      icon(IconRows(), IconPalette()),
      Timer1(250, [this] { Timer1_Timer(); }, platform::Timer::Phase::FromStart)
{
    SetIcon(icon);
    Timer1.DrawsOn(*this);
    platform::Surface& s = surface();
    s.SetFontName(platform::kGothic);
    s.SetFontSize(8.25f);
    s.SetFontBold(true);
}

void Form1::Timer1_Timer()
{
    platform::Surface& s = surface();
    s.Cls();
    const platform::DateTime now = platform::Now();
    s.Print(platform::TimeText(now.hour, now.minute, now.second));
    const float japan = tokibako::JapanSecondsNow();
    SetCaption(tokibako::BeatTextAt(japan));
    // The time of day changes each second and the caption each beat; the ticks between
    // would draw the same again.
    const std::int64_t nextSecond = 1000 - now.millisecond;
    Timer1.NothingChangesFor(std::min(nextSecond, tokibako::MsToNextBeat(japan)));
}

}  // namespace kei
