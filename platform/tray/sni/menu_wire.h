// Internal: the records of the dbusmenu protocol (com.canonical.dbusmenu) as they travel
// over the bus, written out field by field in the protocol's signatures.
#pragma once
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct DBusMenuLayout {  // (ia{sv}av): an item, its properties and its children
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;
};
struct DBusMenuItemProperties {  // (ia{sv})
    int id = 0;
    QVariantMap properties;
};
struct DBusMenuItemRemoved {  // (ias): properties an item no longer has
    int id = 0;
    QStringList names;
};
// The bus knows the lists of these by their spelled-out names, QList<...>, not by aliases.
struct DBusMenuEvent {  // (isvu)
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
Q_DECLARE_METATYPE(DBusMenuLayout)
Q_DECLARE_METATYPE(DBusMenuItemProperties)
Q_DECLARE_METATYPE(DBusMenuItemRemoved)
Q_DECLARE_METATYPE(DBusMenuEvent)

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayout& item);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayout& item);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemRemoved& item);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemRemoved& item);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& event);

namespace platform {
// Makes the records known to the bus, once.
void RegisterMenuTypes();
}  // namespace platform
