#include "platform/tray/notify_host.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QString>

#include "platform/seams/seams.h"

namespace platform {

NotifyIconHost CurrentNotifyIconHost()
{
    if (const auto& fixed = seams::detail::NotifyIconHostKind())
        return *fixed == seams::TrayHost::StatusNotifierItem ? NotifyIconHost::StatusNotifierItem
                                                              : NotifyIconHost::XEmbed;
    static const NotifyIconHost host = [] {
        const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
            return NotifyIconHost::XEmbed;
        QDBusInterface tray(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
        return tray.isValid() && tray.property("IsStatusNotifierHostRegistered").toBool()
                   ? NotifyIconHost::StatusNotifierItem
                   : NotifyIconHost::XEmbed;
    }();
    return host;
}

bool NotifyIconHostOnBus()
{
    return !seams::detail::NotifyIconHostKind() && CurrentNotifyIconHost() == NotifyIconHost::StatusNotifierItem;
}

}  // namespace platform
