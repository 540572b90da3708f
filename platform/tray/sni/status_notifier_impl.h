// Internal: the notification-area icon on a host of the StatusNotifierItem kind, such as
// the panels of KDE, Xfce and LXQt. The icon is an object on the session bus that the
// host reads (its picture, its tooltip, its menu) and calls when it is clicked.
#pragma once
#include <memory>

#include "platform/tray/icon_look.h"

namespace platform {

class IconTheme;
class MenuExport;
class MenuItem;

class StatusNotifierItem {
public:
    // Shows the look (its picture and tooltip) and passes the host's clicks on. Put on
    // the session bus when onBus; otherwise only the program reads it (the tests, which
    // name the kind of host themselves).
    StatusNotifierItem(const IconLook& look, IconClicked clicked, bool onBus);
    // Takes the icon off the bus; the host lets it go. Its pictures' files go with it.
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // The picture or the tooltip of the look changed.
    void LookChanged();
    // Hands the host the menu it shows by itself.
    void SetMenu(MenuItem& menu);
    MenuExport* Menu() const { return m_menu.get(); }

    class Object;  // the icon's object on the bus

private:
    std::unique_ptr<IconTheme> m_theme;  // the icon's pictures as files, for hosts that look them up by name
    std::unique_ptr<MenuExport> m_menu;
    Object* m_object;
};

}  // namespace platform
