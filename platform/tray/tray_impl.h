// Internal: the notification-area icons as the layer keeps them, and what its other parts
// ask of them.
#pragma once
#include <QElapsedTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/tray/status_notifier_impl.h"
#include "platform/tray/xembed_icon_impl.h"

class QSystemTrayIcon;

namespace platform {

class MenuItem;

// One icon in the notification area and where its clicks go.
struct TrayIcon {
    QSystemTrayIcon* qt = nullptr;
    std::uint32_t hWnd = 0;
    std::uint32_t callbackMessage = 0;  // 0 when the record asked for no messages
    std::uint32_t hIcon = 0;
    QElapsedTimer lastClick;     // valid while a single click may become a double-click
    QElapsedTimer shownByClick;  // valid while the click that showed the window may be repeated
    MenuItem* menu = nullptr;    // the program's menu, for a host that shows it itself
    // On a StatusNotifierItem host, which the toolkit's own icon would show with a menu
    // that tells the host wrong marks, this shows the toolkit icon's look instead.
    std::unique_ptr<StatusNotifierItem> sni;
    // In an XEmbed tray, when the toolkit's icon cannot go there, this shows its look.
    std::unique_ptr<XEmbedIcon> xembed;
};

using Key = std::pair<std::uint32_t, std::uint32_t>;  // hWnd, uID

// Every icon there is, by its window and number.
std::map<Key, TrayIcon>& Icons();

}  // namespace platform
