// The info window's design, its placement under the clock window and its redraw.
#include "info/form2.h"

#include "info/icon.h"
#include "platform/datetime.h"
#include "platform/fonts.h"
#include "platform/screens.h"
#include "platform/types.h"

#include <utility>

namespace tokibako {

namespace {
platform::WindowDesign InfoDesign()
{
    platform::WindowDesign d;
    d.name = "Form2";
    d.accessibleName = "情報ｳｲﾝﾄﾞｳ";  // as the menu item that shows it
    d.clientWidth = 1770;  // the clock window's client width
    d.clientHeight = 1365;
    d.left = 45;  // until the window is placed by the clock window
    d.top = 45;
    d.everyWorkspace = true;  // it hangs under the clock window, wherever that is
    return d;
}
using platform::kBlack;
using platform::kWhite;
constexpr int kLastPage = 3;
}  // namespace

Form2::Form2(ClockLinks clock)
    : platform::Window(InfoDesign()),
      icon(icon::ProgramIconRows(), icon::ProgramIconPalette()),
      HScroll1(*this, 0, 1200, 1515, 135),
      Timer1(1000, [this] { Timer1_Timer(); }),
      m_clock(std::move(clock))
{
    HScroll1.SetMin(0);
    HScroll1.SetMax(kLastPage);
    HScroll1.SetSmallChange(1);
    HScroll1.SetLargeChange(1);
    HScroll1.onChange = [this] { HScroll1_Change(); };
    SetIcon(icon);
    Timer1.DrawsOn(*this);

    platform::Surface& s = surface();
    s.SetFontName(platform::kGothic);
    s.SetFontSize(8.25f);
    s.SetFontBold(false);
}

void Form2::Form_Load()
{
    HangFromClock();
    ShowPage();
    Timer1.SetEnabled(true);
}

// The window manager's close (Alt+F4) closes the info window as its button on the clock
// does: it hides, and 情報ｳｲﾝﾄﾞｳ loses its tick.
void Form2::OnCloseRequested()
{
    if (m_clock.menuMemory.Checked())
        m_clock.menuMemory_Click();
    else
        Hide();
}

void Form2::HScroll1_Change()
{
    ShowPage();
}

void Form2::Timer1_Timer()
{
    ShowPage();
}

// Left edges equal, the top on the clock window's bottom edge. Where the work area has no
// room for the info window under the clock window, it hangs above it instead, its bottom
// on the clock's top edge, as a menu opens upwards at the foot of the screen, and goes
// back under as soon as there is room: on a desktop that lets windows leave the screen
// it would otherwise go off the screen, and one that keeps windows on it would push it
// over the clock. It keeps clear of the clock window wherever that may stand until the
// window manager has answered its last move.
void Form2::HangFromClock()
{
    const platform::ScreenArea clock = m_clock.window.Footprint();
    const float under = clock.top + clock.height;
    const float above = clock.top - Height();
    const platform::ScreenArea work = platform::WorkArea(clock);
    const platform::ScreenArea atUnder = platform::Occupied(m_clock.window.Left(), under, Width(), Height());
    const platform::ScreenArea atAbove = platform::Occupied(m_clock.window.Left(), above, Width(), Height());
    const bool roomUnder = atUnder.top + atUnder.height <= work.top + work.height;
    const bool roomAbove = atAbove.top >= work.top;
    Move(m_clock.window.Left(), roomUnder || !roomAbove ? under : above);
}

void Form2::ShowPage()
{
    platform::Surface& s = surface();
    s.Cls();
    if (m_clock.menuBack.Checked())
        DrawHeader();

    // Every page starts from the same pen colour and font; the pen stays where it is.
    s.SetForeColor(kBlack);
    s.SetFontName(platform::kGothic);
    s.SetFontBold(false);
    s.SetFontItalic(false);
    s.SetFontSize(8);

    switch (HScroll1.Value()) {
    case 0:
        DrawMemoryPage();
        break;
    case 1: {
        const platform::DateTime today = platform::Now();
        std::int16_t yr = std::int16_t(today.year);
        std::int16_t mo = std::int16_t(today.month);
        Calender(yr, mo);
        break;
    }
    case 2:
        DrawDatePage();
        break;
    case 3:
        DrawAboutPage();
        break;
    default:
        break;
    }
    DrawPageCounter();
}

// The program's title, large and white, behind the page.
void Form2::DrawHeader()
{
    platform::Surface& s = surface();
    s.SetCurrentX(120);
    s.SetCurrentY(390);
    s.SetForeColor(kWhite);
    s.SetFontName(platform::kPGothic);
    s.SetFontBold(true);
    s.SetFontItalic(true);
    s.SetFontSize(16);
    s.Print("Tokibako!!");
}

// "2/3" beside the scroll bar, in the font every page leaves behind.
void Form2::DrawPageCounter()
{
    platform::Surface& s = surface();
    s.SetCurrentX(1530);
    s.SetCurrentY(1200);
    s.SetForeColor(kBlack);
    s.Print(platform::Decimal(HScroll1.Value()) + "/" + platform::Decimal(HScroll1.Max()));
}

}  // namespace tokibako
