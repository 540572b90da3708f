// The notification-area icon, driven by the record the program keeps for it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

constexpr std::uint32_t NIM_ADD = 0;
constexpr std::uint32_t NIM_MODIFY = 1;
constexpr std::uint32_t NIM_DELETE = 2;
constexpr std::uint32_t NIF_MESSAGE = 1;
constexpr std::uint32_t NIF_ICON = 2;
constexpr std::uint32_t NIF_TIP = 4;

// Six 32-bit fields and the tooltip bytes (in the system's ANSI code page, Shift-JIS
// here), laid out little-endian one after another; cbSize tells how many bytes.
struct NOTIFYICONDATA {
    std::uint32_t cbSize = 0;
    std::uint32_t hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    std::uint32_t hIcon = 0;
    std::array<std::uint8_t, 65> szTip{};
};

// The record as the shell reads it: its fields little-endian at fixed offsets, then szTip.
constexpr std::size_t kNotifyIconDataBytes = 24 + 65;
std::array<std::uint8_t, kNotifyIconDataBytes> EncodeNotifyIconData(const NOTIFYICONDATA& data);

// Adds, modifies or deletes the icon that the record describes; non-zero on success.
// The icon's clicks reach the window hWnd as its mouse-move event when uCallbackMessage
// is WM_MOUSEMOVE: x is the mouse message in twips, y is 0. Without a notification
// area on the desktop the icon waits and shows up when one starts.
std::int32_t Shell_NotifyIconA(std::uint32_t message, const NOTIFYICONDATA& data);

class MenuItem;
// Hands menu to a notification area that shows an icon's menu by itself (one of the
// StatusNotifierItem kind, which reports no right click to the program), with the check
// marks as they stand whenever it opens; a choice there runs the item's click. A tray
// that reports the right click (XEmbed) gets no menu, and the window opens its own.
// Non-zero when the icon exists.
std::int32_t SetNotifyIconMenu(std::uint32_t hWnd, std::uint32_t uID, MenuItem& menu);

}  // namespace platform
