// Internal: the few X11 and EWMH requests that the toolkit does not make for us.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace platform::x11 {

// The toolkit's connection to the X server, null without one, and an atom named on it
// (0 where the server cannot be asked): for the layer's own requests of X11 protocols
// that the toolkit does not speak, as the tray's own XEmbed icon makes them.
xcb_connection_t* Connection();
std::uint32_t Atom(xcb_connection_t* c, const char* name);

// Whether the program runs on an X server (not Qt's offscreen platform or Wayland).
bool Available();

// _NET_WM_STATE atoms we set ourselves.
enum class State { SkipTaskbar, SkipPager, Above, Sticky };

// Before a window is mapped: the states it should get from the window manager.
void SetInitialStates(std::uint32_t window, const std::vector<State>& states);
// Before a window is mapped: asks to be shown on every workspace (desktop 0xFFFFFFFF);
// pair it with the Sticky state, which some window managers read instead.
void SetOnAllDesktops(std::uint32_t window);
// Before a window is mapped: asks for no decorations (the window draws its own frame) and
// for moving and closing only, no resizing, minimising or maximising (the toolkit always
// offers resizing).
void SetOwnFrameMoveAndClose(std::uint32_t window);
// Before a window is mapped: names it a utility window, and a normal one for window
// managers that know no utility windows, in the order of preference. The
// toolkit's own tool windows carry the same type, but it names for each a window that it
// never maps as the one it is transient for (WM_TRANSIENT_FOR), and KWin keeps a
// transient on that window's desktop, and iconic, whatever the window itself asks for.
void SetUtilityType(std::uint32_t window);
// Names the window's role (WM_WINDOW_ROLE), which tells it from the program's other windows.
void SetRole(std::uint32_t window, const std::string& role);
// With a mouse button held down on the window's own title bar: hands the drag to the
// window manager (_NET_WM_MOVERESIZE), which moves the window with the pointer until the
// button is released. False when no window manager offers it.
bool BeginMove(std::uint32_t window, int rootX, int rootY, int button);
// On a mapped window: asks the window manager to add or remove one state.
void ChangeState(std::uint32_t window, State state, bool add);
// Asks the window manager to iconify every client window that a taskbar lists (no dock,
// no desktop, no window that skips the taskbar), except the given ones.
void IconifyAllExcept(const std::vector<std::uint32_t>& keep);
// Sends what is queued to the server.
void Flush();
// Calls back on the window thread when the X server goes away (the end of the session),
// before the toolkit notices and leaves through exit(), where nothing is safe to run.
void WatchForServerLoss(void (*onLoss)());
// Whether the server has gone: nothing may be asked of it any more (the X library would
// end the program on the spot).
bool ServerLost();
void MarkServerLost();
// Puts a rectangle of a 32-bit 0xffRRGGBB image (rows `stride` bytes apart, `pixels` at its
// top-left pixel) straight onto the window at (x, y), as image requests of their own, without
// sending them yet. False, with nothing sent, where the window's pixels are not laid out as
// the image's (another depth or colour order, or an X server of the other byte order).
bool PutImage(std::uint32_t window, int x, int y, int width, int height,
              const std::uint8_t* pixels, int stride);

// A rectangle in pixels of the root window.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// Starts watching the events of the program's windows, once: from then on the window
// manager's word of where it has put a window of ours (the synthetic ConfigureNotify that
// answers a move, or tells of a move of its own) reaches onPlaced on the window thread,
// in root coordinates, and the time of the user's clicks and keys is kept.
void WatchWindows(void (*onPlaced)(std::uint32_t window, int x, int y));
// The server time of the last press or release of a mouse button or a key that reached
// the program (its tray icon included); 0 before the first.
std::uint32_t LastUserTime();
// The last press of a mouse button that reached the program: its server time and where
// the pointer stood, in root coordinates; nothing before the first. The toolkit gives a
// press's place in its own logical pixels, rounded to whole ones, which on a scaled
// desktop may be a device pixel off the pointer.
struct Press {
    std::uint32_t time = 0;
    int rootX = 0, rootY = 0;
};
std::optional<Press> LastPress();
// Where the window's top-left corner stands now, in root coordinates, as the server has
// it; nothing when the server cannot be asked.
std::optional<Area> Placement(std::uint32_t window);
// Asks the window manager to bring the window forward and activate it, as a pager or a
// tray does for a click of the user's made at the time given (_NET_ACTIVE_WINDOW with
// source indication 2). A window manager that refuses an application's own request to
// come forward without a fresh user time grants this one. False when it offers none.
bool ActivateForUser(std::uint32_t window, std::uint32_t time);
// The strips that docks and panels reserve along the edges of the root window
// (_NET_WM_STRUT_PARTIAL, or _NET_WM_STRUT), for desktops whose window manager names no
// work area of its own. Kept until the list of windows or the work area changes.
struct Reserved {
    enum class Edge { Left, Right, Top, Bottom } edge = Edge::Top;
    Area area;
};
std::vector<Reserved> ReservedStrips();

}  // namespace platform::x11
