// Window-manager requests in the terms the program makes them.
#pragma once
#include <cstdint>

namespace platform {

constexpr std::int32_t HWND_TOPMOST = -1;
constexpr std::int32_t HWND_NOTOPMOST = -2;
constexpr std::uint32_t SWP_NOSIZE = 1;
constexpr std::uint32_t SWP_NOMOVE = 2;
constexpr std::uint32_t KEYEVENTF_KEYUP = 2;
constexpr std::uint8_t VK_LWIN = 0x5B;
constexpr std::uint8_t kKeyM = 0x4D;  // the M key: a letter's key code is its capital's code

// Mouse messages, as a notification-area icon reports its clicks.
constexpr std::uint32_t WM_MOUSEMOVE = 0x200;
constexpr std::uint32_t WM_LBUTTONUP = 0x202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x204;
constexpr std::uint32_t WM_MBUTTONUP = 0x208;

// Puts the window into (HWND_TOPMOST) or out of (HWND_NOTOPMOST) the always-on-top band;
// leaving it raises the window above the normal ones. A hidden window keeps the choice
// until it is shown. The window is never moved or resized here.
std::int32_t SetWindowPos(std::uint32_t hWnd, std::int32_t hWndInsertAfter, int x, int y, int cx, int cy,
                          std::uint32_t flags);
// Activates the window and brings it to the front.
std::int32_t SetForegroundWindow(std::uint32_t hWnd);
// A key event as if typed. The chord left-Windows + M minimises every other window.
void keybd_event(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags, std::uintptr_t extraInfo);

}  // namespace platform
