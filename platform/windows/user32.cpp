#include "platform/user32.h"

#include <QApplication>
#include <QWidget>

#include <vector>

#include "platform/seams/seams.h"
#include "platform/window.h"
#include "platform/windows/wayland_windows.h"
#include "platform/windows/window_impl.h"
#include "platform/windows/x11.h"

namespace platform {
namespace {

// What the desktop's shell does for left-Windows + M: every other top-level window is
// minimised. Ours are left alone, as they have no minimise box. On a Wayland desktop the
// X11 requests reach XWayland's windows alone; the compositor is asked for its own.
void MinimizeAll()
{
    if (seams::detail::MinimizeAllCaptured()) {
        seams::detail::CountMinimizeAll();
        return;
    }
    if (!x11::Available())
        return;
    std::vector<std::uint32_t> ours;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (const WId id = widget->internalWinId())
            ours.push_back(std::uint32_t(id));
    x11::IconifyAllExcept(ours);
    wayland::MinimizeAll();
}

}  // namespace

std::int32_t SetWindowPos(std::uint32_t hWnd, std::int32_t hWndInsertAfter, int x, int y, int cx, int cy,
                          std::uint32_t flags)
{
    if (seams::detail::WindowPosRecorded()) {
        seams::WindowPosCalls().push_back({hWnd, hWndInsertAfter, x, y, cx, cy, flags});
        return 1;
    }
    Window* window = WindowFromHandle(hWnd);
    if (!window || (hWndInsertAfter != HWND_TOPMOST && hWndInsertAfter != HWND_NOTOPMOST))
        return 0;
    window->impl().SetTopmost(hWndInsertAfter == HWND_TOPMOST);
    return 1;
}

std::int32_t SetForegroundWindow(std::uint32_t hWnd)
{
    seams::detail::LogCall("SetForegroundWindow " + std::to_string(hWnd));
    Window* window = WindowFromHandle(hWnd);
    if (!window)
        return 0;
    window->impl().BringToFront();
    return 1;
}

// On a Unix desktop the Windows key belongs to the desktop, which gives it other
// meanings, so the key events are not typed into the desktop: the layer plays the part
// of the shell that receives them and acts on the one chord the program sends.
void keybd_event(std::uint8_t virtualKey, std::uint8_t, std::uint32_t flags, std::uintptr_t)
{
    seams::detail::LogCall("keybd_event " + std::to_string(virtualKey) + " " + std::to_string(flags));
    static bool leftWindowsDown = false;
    const bool press = (flags & KEYEVENTF_KEYUP) == 0;
    if (virtualKey == VK_LWIN)
        leftWindowsDown = press;
    else if (virtualKey == kKeyM && press && leftWindowsDown)
        MinimizeAll();
}

}  // namespace platform
