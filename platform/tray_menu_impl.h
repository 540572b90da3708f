// Internal: the menu that a notification area of the StatusNotifierItem kind shows for an
// icon itself. Such a host calls the program for no right click; it asks the icon for its
// menu instead, so the program's menu is handed over as the icon's context menu. An
// XEmbed tray passes the right click on, and the program opens its menu itself.
#pragma once

class QMenu;

namespace platform {

class MenuItem;

enum class NotifyIconHost { XEmbed, StatusNotifierItem };

// The kind of notification area the toolkit shows icons in, told apart as the toolkit
// does: a StatusNotifierWatcher on the session bus with a host registered. Asked once,
// as the toolkit asks once.
NotifyIconHost CurrentNotifyIconHost();

// The toolkit's copy of a menu tree: the items' captions, check marks and Enabled and
// Visible states as they stand each time the host opens the menu or one of its submenus,
// and a choice runs the item's click once the host's call has returned. The caller owns
// the menu and lets it go with deleteLater(), as a click may be what ends the icon.
QMenu* ExportMenu(MenuItem& tree);

}  // namespace platform
