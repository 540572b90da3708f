/*
 * Writes the dbusmenu records into bus messages field by field and reads them back in the same
 * order. Each writer and its reader must stay in step, since the order and types of the fields
 * make up the signature that the other side expects. A layout nests to any depth by way of
 * variants, while the other records are flat. The types have to be registered before the menu's
 * object uses them on the bus.
 */
#include "platform/tray/sni/menu_wire.h"

#include <QDBusMetaType>

// Found by the bus's generic code through the records' own namespace.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayout& item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    // The element type is named up front, so an item without children still writes a typed, empty
    // array.
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    // A D-Bus signature cannot refer to itself, so each child travels inside a variant, and
    // writing that variant comes back to this operator for the child's own children.
    for (const DBusMenuLayout& child : item.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}

// Children are appended to those that item already holds, so it should start out empty, as
// childItem does below.
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayout& item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        DBusMenuLayout childItem;
        // A structure inside a variant arrives as a still unread QDBusArgument, which this same
        // operator then reads one level down.
        child.variant().value<QDBusArgument>() >> childItem;
        item.children.push_back(childItem);
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemProperties& item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemProperties& item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemRemoved& item)
{
    arg.beginStructure();
    arg << item.id << item.names;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemRemoved& item)
{
    arg.beginStructure();
    arg >> item.id >> item.names;
    arg.endStructure();
    return arg;
}

// The order gives isvu; data is already a QDBusVariant, so it goes out as the v.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& event)
{
    arg.beginStructure();
    arg << event.id << event.eventId << event.data << event.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& event)
{
    arg.beginStructure();
    arg >> event.id >> event.eventId >> event.data >> event.timestamp;
    arg.endStructure();
    return arg;
}

namespace platform {

void RegisterMenuTypes()
{
    // The static's initializer runs on the first call only; later calls find it done.
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusMenuLayout>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        // A list is a type of its own to the bus and needs its own registration; layouts have none
        // here, as their children travel as variants.
        qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
        qDBusRegisterMetaType<DBusMenuItemRemoved>();
        qDBusRegisterMetaType<QList<DBusMenuItemRemoved>>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<QList<DBusMenuEvent>>();
        return true;
    }();
    (void)registered;
}

}  // namespace platform
