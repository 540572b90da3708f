// Internal: the notification-area icon on a host of the StatusNotifierItem kind, such as
// the panels of KDE, Xfce and LXQt. The icon is an object on the session bus that the
// host reads (its picture, its tooltip, its menu) and calls when it is clicked.
#pragma once
#include <QIcon>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class IconTheme;
class MenuExport;
class MenuItem;

// What an icon shows, wherever it is shown: its picture and its tooltip.
struct IconLook {
    QIcon icon;
    QString toolTip;
};

class StatusNotifierItem {
public:
    // A click the host reports, as the toolkit's icons name them, with the point on the
    // screen (in the screen's own pixels) where the host asks for what it opens.
    using Clicked = std::function<void(QSystemTrayIcon::ActivationReason, std::optional<QPoint>)>;

    // Shows the look (its picture and tooltip) and passes the host's clicks on.
    StatusNotifierItem(const IconLook& look, Clicked clicked);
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
