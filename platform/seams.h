// Test seams: what tests put in place of the machine's clock, counters, dialogs and
// desktop. The programs never touch these; nothing here is set outside tests.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/memory.h"
#include "platform/scrollbar.h"

namespace platform {
class Window;
}

namespace platform::seams {

// Starts the toolkit without running a program (tests choose Qt's offscreen platform).
void StartToolkit(int& argc, char** argv);

// The clock, the tick count and the random numbers.
void SetNow(std::optional<DateTime> now);
void SetTickCount(std::function<std::uint32_t()> source);  // empty: the system's
void SetRandom(std::function<float()> source);             // empty: the generator

// Program facts.
void SetProgramFolder(std::optional<std::string> folder);
void SetPrevInstance(std::optional<bool> running);

// Ending the program: while captured, End() records the call and throws EndCalled.
struct EndCalled {};
void CaptureEnd(bool on);
int EndCount();

// Message boxes: while captured they are recorded and return at once.
struct MessageBoxShown {
    std::string text, title;
    int style = 0;
};
void CaptureMessageBoxes(bool on);
std::vector<MessageBoxShown>& MessageBoxes();

// Pop-up menus: while captured the caption of each menu popped up is recorded and the
// pop-up returns at once, or runs the item chosen by the chooser when one is set.
void CapturePopupMenus(bool on);
std::vector<std::string>& PopupMenus();

// Memory status given instead of the machine's.
void SetMemoryStatus(std::optional<platform::MEMORYSTATUS> status);

// Where a part of a scroll bar lies for the mouse (SendMouse): its centre, in twips of
// the client area of the bar's window.
enum class ScrollBarPart { LeftArrow, RightArrow, LeftTrough, RightTrough, Thumb };
struct TwipPoint {
    float x = 0, y = 0;
};
TwipPoint ScrollBarPartCentre(platform::HScrollBar& bar, ScrollBarPart part);

// SetWindowPos calls: while recorded they are kept here and not applied.
struct WindowPosCall {
    std::uint32_t hWnd = 0;
    std::int32_t insertAfter = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t flags = 0;
};
void RecordWindowPos(bool on);
std::vector<WindowPosCall>& WindowPosCalls();

// Notification-area icons: while recorded, every Shell_NotifyIconA call is kept here
// with the record's bytes as the layer read them; the calls still take effect.
struct NotifyIconCall {
    std::uint32_t message = 0;
    std::array<std::uint8_t, 89> record{};
};
void RecordNotifyIcon(bool on);
std::vector<NotifyIconCall>& NotifyIconCalls();
// What the notification area shows for an icon, or nothing when it has none.
struct NotifyIconShown {
    std::string tip;
    std::uint32_t hIcon = 0;
};
std::optional<NotifyIconShown> ShownNotifyIcon(std::uint32_t hWnd, std::uint32_t uID);
// A click on that icon as the desktop reports it.
enum class TrayClick { Click, DoubleClick, RightClick };
void ClickNotifyIcon(std::uint32_t hWnd, std::uint32_t uID, TrayClick click);

// Programs started: while captured the paths are kept and nothing starts.
void CaptureProgramStarts(bool on);
std::vector<std::string>& ProgramStarts();

// Minimise-all requests of the key chord: while captured they are counted, not applied.
void CaptureMinimizeAll(bool on);
int MinimizeAllCount();

// Screen rectangles (pixels) in place of the real screens.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};
void SetScreens(std::optional<std::vector<ScreenRect>> screens);

// The mouse at a point of a window's client area (twips), delivered through the toolkit
// as the pointer's would be: a press goes to the control under it, which then gets the
// moves and the release.
enum class MouseAction { Press, Move, Release };
void SendMouse(platform::Window& window, MouseAction action, int button, float x, float y);

// Reads of the seams by the platform layer itself.
// Repaints of the windows' drawing: while recorded, each rectangle (pixels of a client
// area) that goes to the screen is kept here, one entry per rectangle.
void RecordRepaints(bool on);
std::vector<ScreenRect>& Repaints();

namespace detail {
bool EndCaptured();
void CountEnd();
const std::optional<DateTime>& Now();
const std::function<std::uint32_t()>& TickCount();
const std::function<float()>& Random();
const std::optional<std::string>& ProgramFolder();
const std::optional<bool>& PrevInstance();
bool MessageBoxesCaptured();
bool PopupMenusCaptured();
const std::optional<platform::MEMORYSTATUS>& MemoryStatus();
bool WindowPosRecorded();
bool NotifyIconRecorded();
bool ProgramStartsCaptured();
bool MinimizeAllCaptured();
void CountMinimizeAll();
const std::optional<std::vector<ScreenRect>>& Screens();
bool RepaintsRecorded();
}  // namespace detail

}  // namespace platform::seams
