// The info window that hangs under the clock window: one of four pages, chosen with
// the scroll bar at its bottom, redrawn once a second.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/datetime.h"
#include "platform/memory.h"
#include "platform/menu.h"
#include "platform/picture.h"
#include "platform/scrollbar.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace tokibako {

// The seven lines of facts about a date, joined by CR LF.
std::string DateFacts(const platform::DateTime& today);

// What the memory page shows of one reading of the memory status.
struct MemoryFigures {
    std::int64_t freeMegabytes = 0;
    std::int64_t totalMegabytes = 0;
    std::uint8_t physicalUse = 0;  // percent of physical memory in use, rounded up
};
MemoryFigures WorkOutMemory(const platform::MEMORYSTATUS& status);
std::string FreeMemoryLine(const MemoryFigures& figures);

// "Ver " and the program's major and minor version.
std::string VersionLine(int major, int minor);

// What the info window reads of the clock window that makes it, handed to it as it is
// made: the info window knows the clock by these alone.
struct ClockLinks {
    const platform::Window& window;        // Form1, which the info window hangs from
    const platform::MenuItem& menuBack;    // the title behind the page
    const platform::MenuItem& menuMemory;  // the info window is on
    std::function<void()> menuMemory_Click;  // turns it off, as its button on the clock does
};

// The info window (the design's Form2).
class Form2 : public platform::Window {
public:
    explicit Form2(ClockLinks clock);

    // Events.
    void Form_Load();
    void HScroll1_Change();
    void Timer1_Timer();
    void OnCloseRequested() override;

    // Clears the window and draws the header, the current page and the page counter.
    void ShowPage();
    // Puts the window under the clock window, or above it at the foot of the work area.
    void HangFromClock();

    // Public operations: the month sheet of the calendar page and its mark of today.
    void Calender(std::int16_t& yr, std::int16_t& mo);  // so spelt by the design
    void MarkToday(std::int16_t& n);

    const platform::Picture icon;  // the program's icon, painted by the about page

    // Controls.
    platform::HScrollBar HScroll1;  // the page number
    platform::Timer Timer1;  // the page drawn again, once a second

private:
    void DrawHeader();
    void DrawPageCounter();

    // The pages.
    void DrawMemoryPage();
    void DrawDatePage();
    void DrawAboutPage();
    void PrintCentred(float y, const std::string& text);

    // The calendar.
    void PrintAt(float x, float y, const std::string& text);
    std::int16_t WeekdayOfFirst(std::int16_t yr, std::int16_t mo);
    std::int16_t DaysInMonth(std::int16_t yr, std::int16_t mo);

    ClockLinks m_clock;

    // The layout of the month last laid out.
    std::int16_t firstWeekday = 0;
    std::int16_t dayCount = 0;
    float cellWidth = 0;
    float cellHeight = 0;
    float halfCellWidth = 0;
    float halfCellHeight = 0;
};

}  // namespace tokibako
