// Internal: the program's menu as a notification area of the StatusNotifierItem kind
// reads it. Such a host calls the program for no right click; it reads the icon's menu
// over the session bus (the dbusmenu protocol, com.canonical.dbusmenu), shows it itself
// and reports the item chosen. An XEmbed tray passes the right click on, and the program
// opens its menu itself.
#pragma once
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QDBusConnection;

namespace platform {

class MenuItem;

// The exported copy of a menu tree. It reads the tree live, so that whatever the host
// reads, from the start on, is the items' captions, Enabled and Visible states and every
// switch's tick box, ticked or not, as they stand; every change is announced to the host
// as it happens. A click the host reports runs as a person's choice would: never for an
// item a person could not click, and never inside another choice (see RunChoice).
class MenuExport {
public:
    explicit MenuExport(MenuItem& tree);
    // Stops following the tree at once and drops the host's choices still waiting.
    ~MenuExport();
    MenuExport(const MenuExport&) = delete;
    MenuExport& operator=(const MenuExport&) = delete;

    // Puts the menu on the bus at path.
    bool Publish(QDBusConnection& bus, const QString& path);

    // The protocol's questions, answered as over the bus; nothing for an unknown id.
    struct Node {
        int id = 0;
        QVariantMap properties;
        std::vector<Node> children;
    };
    // The whole menu with every property, read as a host reads it.
    Node Layout();
    std::optional<bool> AboutToShow(int id);
    bool Event(int id, const QString& eventId);
    // The revision that the last announcement of a change carried (0: none yet).
    unsigned AnnouncedRevision() const;

    class Object;  // the menu's object on the bus

private:
    Object* m_object;  // goes with deleteLater(): a call from the bus may still be on the stack
};

}  // namespace platform
