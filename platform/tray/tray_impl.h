// Internal: the notification-area icons as the layer keeps them, and what its other parts
// ask of them.
#pragma once
#include <QElapsedTimer>
#include <QSystemTrayIcon>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/tray/sni/status_notifier_impl.h"
#include "platform/tray/xembed/xembed_icon_impl.h"

namespace platform {

class MenuExport;
class MenuItem;

// One icon in the notification area and where its clicks go.
struct TrayIcon {
    IconLook look;
    std::uint32_t hWnd = 0;
    std::uint32_t callbackMessage = 0;  // 0 when the record asked for no messages
    std::uint32_t hIcon = 0;
    QElapsedTimer lastClick;     // valid while a single click may become a double-click
    QElapsedTimer shownByClick;  // valid while the click that showed the window may be repeated
    MenuItem* menu = nullptr;    // the program's menu, for a host that shows it itself
    // Where it is shown: on a StatusNotifierItem host, or in an XEmbed tray; neither while
    // the kind of notification area is not known.
    std::unique_ptr<StatusNotifierItem> sni;
    std::unique_ptr<XEmbedIcon> xembed;
};

using Key = std::pair<std::uint32_t, std::uint32_t>;  // hWnd, uID

// Every icon there is, by its window and number.
std::map<Key, TrayIcon>& Icons();
// A click on an icon, as the notification area that shows it reports it.
void Click(const Key& key, QSystemTrayIcon::ActivationReason reason);
// Whether messages of the icons' are posted to their windows and have not run yet.
bool MessagesPosted();
// The menu an icon hands to its host, or nothing when it hands over none.
MenuExport* NotifyIconMenuExport(std::uint32_t hWnd, std::uint32_t uID);

}  // namespace platform
