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
#include "platform/types.h"

namespace platform {
class Surface;
class Window;
}

namespace platform::seams {

// Starts the toolkit without running a program (tests choose Qt's offscreen platform).
void StartToolkit(int& argc, char** argv);
// The desktop palette's button face, as a colour scheme gives it; none: the toolkit's own.
void SetDesktopButtonFace(std::optional<Colour> colour);

// The clock, the tick count and the random numbers. SetNow fixes the local reading;
// SetInstant fixes the moment (milliseconds since the epoch), which each zone reads as its own.
void SetNow(std::optional<DateTime> now);
void SetInstant(std::optional<std::int64_t> msSinceEpoch);
// Sets the wall clock this far from the machine's: every reading of the time moves. The
// notice says who is told. The marks each timer on the wall clock is armed for
// (nanoseconds since the epoch on that clock) are kept while recorded.
enum class ClockSetNotice {
    Told,         // as setting the system clock: the timers on it are told as the kernel tells them
    Untold,       // as a library that stands in for the clock moves it: nobody is told
    WhileArming,  // as a set that falls between a timer's reading of the clock and its arming:
                  // it happens at the next arming of a timer, which is armed from the reading
                  // before it, and nobody is told
};
void SetWallClock(std::int64_t offsetNs, ClockSetNotice notice = ClockSetNotice::Told);
void RecordWallTimerMarks(bool on);
std::vector<std::int64_t>& WallTimerMarks();
// With the clock fixed at a moment (SetInstant) the timers wake only as a test lets the time
// go on: each running timer wakes at every mark it is set to wake at, up to the given moment,
// with the clock standing at that mark; afterwards the clock stands at the given moment.
// Gives the number of ticks that ran.
int RunTimersUntil(std::int64_t msSinceEpoch);
void SetTickCount(std::function<std::uint32_t()> source);  // empty: the system's
void SetRandom(std::function<float()> source);             // empty: the generator

// A time in a time format, as the program makes its time text and as the toolkit's locale
// (named as "ja_JP", "en_US") formats it.
struct TimeTexts {
    std::string program, toolkit;
};
TimeTexts FormatTimeBothWays(const std::string& format, const std::string& locale, int hour, int minute, int second);
// The format in which the time text of a time of day is made in the locale.
std::string TimeTextFormatIn(const std::string& locale);

// Text drawn by the toolkit's painter, instead of the glyphs a surface keeps ready, for a
// test that compares the two.
void DrawTextWithToolkit(bool on);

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
// What the user of a captured pop-up chooses: the captions of an item from the top, or
// none; an item that is disabled or hidden cannot be chosen. Cleared with the capture.
void SetPopupMenuChooser(std::function<std::vector<std::string>()> chooser);

// The order of the calls that act on the desktop: while recorded, every keybd_event
// ("keybd_event <key> <flags>"), SetForegroundWindow ("SetForegroundWindow <hWnd>") and
// pop-up menu ("PopupMenu <caption>") is logged here as it is made.
void RecordCallOrder(bool on);
std::vector<std::string>& CallOrder();

// Memory status given instead of the machine's.
void SetMemoryStatus(std::optional<platform::MEMORYSTATUS> status);

// Where a part of a scroll bar lies for the mouse (SendMouse): its centre, in twips of
// the client area of the bar's window.
enum class ScrollBarPart { LeftArrow, RightArrow, LeftTrough, RightTrough, Thumb };
struct TwipPoint {
    float x = 0, y = 0;
};
TwipPoint ScrollBarPartCentre(platform::HScrollBar& bar, ScrollBarPart part);
// Opens the scroll bar's own context menu as a right click does, reads the captions of
// its items (separators left out) and closes it again.
std::vector<std::string> ScrollBarMenuCaptions(platform::HScrollBar& bar);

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
// With times above one, the clicks come faster than the window's handler runs.
void ClickNotifyIcon(std::uint32_t hWnd, std::uint32_t uID, TrayClick click, int times = 1);

// The kind of notification area, in place of the one found on the session bus.
enum class TrayHost { XEmbed, StatusNotifierItem };
void SetTrayHost(std::optional<TrayHost> host);
// The menu that an icon hands to a notification area that shows it by itself, as the
// area reads it over the bus: the whole layout at this moment, nothing opened first; or
// nothing when the icon hands over none.
struct ExportedMenuItem {
    int id = 0;
    std::string caption;     // "-" for a separator
    bool enabled = true;
    bool visible = true;
    bool submenu = false;
    std::string toggleType;  // "checkmark" for an item with a tick box
    int toggleState = -1;    // with one: 1 ticked, 0 not
    std::vector<ExportedMenuItem> items;
};
std::optional<std::vector<ExportedMenuItem>> NotifyIconMenu(std::uint32_t hWnd, std::uint32_t uID);
// What the area hears when it is about to open the submenu of the item id (0: the menu):
// whether the layout changed since the area read it last; nothing for an unknown id.
std::optional<bool> NotifyIconMenuAboutToShow(std::uint32_t hWnd, std::uint32_t uID, int id);
// The area's report of a click on the item id, as it comes over the bus: handled from the
// event loop, as a message from the bus is. False when the menu has no such item.
bool ClickNotifyIconMenuItem(std::uint32_t hWnd, std::uint32_t uID, int id);
// Any other event the area reports on the item id ("hovered", "opened", "closed"), handled
// from the event loop the same way. False when the menu has no such item.
bool SendNotifyIconMenuEvent(std::uint32_t hWnd, std::uint32_t uID, int id, const std::string& eventId);
// The revision that the menu's last announcement of a change carried (0 before any).
unsigned NotifyIconMenuAnnounced(std::uint32_t hWnd, std::uint32_t uID);
// Clicks the item reached by the captions, from the top, as the area reports a choice,
// and lets the event loop deliver it: the choice has run when this returns, unless
// another one is still running. False when there is no such item.
bool ChooseNotifyIconMenuItem(std::uint32_t hWnd, std::uint32_t uID, const std::vector<std::string>& captions);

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
// The work areas of those screens, one for each in the same order; without them each
// screen is wholly free.
void SetWorkAreas(std::optional<std::vector<ScreenRect>> areas);

// The mouse at a point of a window's client area (twips), delivered through the toolkit
// as the pointer's would be: a press goes to the control under it, which then gets the
// moves and the release.
enum class MouseAction { Press, Move, Release };
void SendMouse(platform::Window& window, MouseAction action, int button, float x, float y);

// A window's own tool frame as a person sees it: where its parts lie, in pixels of the
// outer window, and the desktop palette's caption colours it is to show.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};
struct ToolFrameParts {
    PixelRect outer, caption, text, closeBox, client;
    bool active = false;  // the window is the active one
    Colour activeBack = 0, activeText = 0, inactiveBack = 0, inactiveText = 0;
};
std::optional<ToolFrameParts> ToolFrameOf(platform::Window& window);  // nothing without one
// The whole window as it is painted, frame and client area, row by row.
std::vector<Colour> WindowPixels(platform::Window& window);
// A surface's drawing as a screen of that scale shows it (device pixels to a logical one),
// row by row, at its own resolution.
struct ScaledPicture {
    int width = 0, height = 0;
    std::vector<Colour> pixels;
};
ScaledPicture ScaledPixels(platform::Surface& surface, double scale);
// The mouse at a point of the window in pixels of the outer window, frame included.
void SendWindowMouse(platform::Window& window, MouseAction action, int button, int x, int y);
// Moves handed to the window manager: while recorded they are kept here and not sent.
struct DesktopMove {
    std::uint32_t hWnd = 0;
    int x = 0, y = 0;  // where the pointer was pressed, in screen pixels
};
void RecordDesktopMoves(bool on);
std::vector<DesktopMove>& DesktopMoves();

// Faults of the disk under a binary file: opening the path for writing (or creating it)
// fails with openForWriting, reading it with read; 0 is no fault.
struct FileFault {
    std::string path;
    int openForWriting = 0;
    int read = 0;
};
void SetFileFaults(std::vector<FileFault> faults);
// The steps that put a save on the disk, in the order a binary file takes them: while
// recorded, each sync ("sync <name>" of a file by its name in its folder, "sync ." of that
// folder) and each rename ("rename <from> <to>") that succeeded.
void RecordFileSteps(bool on);
std::vector<std::string>& FileSteps();

// The window manager moves a window to a pixel position of its own choosing, as one
// that keeps windows inside the work area does; the toolkit reports it as it would.
void MoveByWindowManager(platform::Window& window, int xPixels, int yPixels);

// Repaints of the windows' drawing: while recorded, each rectangle (pixels of a client
// area) that goes to the screen is kept here, one entry per rectangle.
void RecordRepaints(bool on);
std::vector<ScreenRect>& Repaints();
// What of those rectangles a client area puts straight onto its X window: the places that
// changed, less the controls that stand on it, which show pictures of their own. While
// recorded, each piece as the client area works it out, also on a platform that takes
// none that way (Qt's offscreen one).
void RecordPutsOntoWindow(bool on);
std::vector<ScreenRect>& PutsOntoWindow();

// Reads of the seams by the platform layer itself.
namespace detail {
bool EndCaptured();
void CountEnd();
const std::optional<DateTime>& Now();
const std::optional<std::int64_t>& Instant();
std::int64_t WallClockOffsetNs();
void SetWallClockOffsetNs(std::int64_t offsetNs);
void SetWallClockAtNextArming(std::int64_t offsetNs);
// A timer is being armed from a reading of the clock: a set meant for this moment happens now.
void ArmingWallTimer();
void NoteWallTimerMark(std::int64_t markNs);
const std::function<std::uint32_t()>& TickCount();
const std::function<float()>& Random();
const std::optional<std::string>& ProgramFolder();
const std::optional<bool>& PrevInstance();
bool MessageBoxesCaptured();
bool PopupMenusCaptured();
const std::function<std::vector<std::string>()>& PopupMenuChooser();
const std::optional<platform::MEMORYSTATUS>& MemoryStatus();
bool WindowPosRecorded();
bool NotifyIconRecorded();
bool ProgramStartsCaptured();
const std::optional<TrayHost>& NotifyIconHostKind();
bool MinimizeAllCaptured();
void CountMinimizeAll();
void LogCall(const std::string& call);
const std::optional<std::vector<ScreenRect>>& Screens();
const std::optional<std::vector<ScreenRect>>& WorkAreas();
bool DesktopMovesRecorded();
const FileFault* FileFaultOf(const std::string& path);
bool FileStepsRecorded();
bool RepaintsRecorded();
bool PutsOntoWindowRecorded();
bool TextDrawnWithToolkit();
}  // namespace detail

}  // namespace platform::seams
