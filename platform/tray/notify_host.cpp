#include "platform/tray/notify_host.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

#include "platform/seams/seams.h"

namespace platform {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

QDBusMessage HostRegisteredQuestion()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(kWatcher, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    return ask;
}

bool SaysHosted(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Follows the watcher's name on the session bus and its word that a host came or went.
class Follower : public QObject {
    Q_OBJECT
public:
    std::optional<NotifyIconHost> host;  // as last found
    std::function<void()> changed;
    bool toolkitOnBus = false;  // whether the toolkit found a watcher, as it looks once

    // The first look, at once, as the first icon is being added.
    NotifyIconHost FirstLook()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface())
            return NotifyIconHost::XEmbed;
        // Followed before the first look, so that a watcher coming in between is seen.
        auto* names = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(names, &QDBusServiceWatcher::serviceOwnerChanged, this, &Follower::OwnerChanged);
        for (const char* told : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            bus.connect(kWatcher, kWatcherPath, kWatcher, QString::fromLatin1(told), this, SLOT(HostTold()));
        toolkitOnBus = bus.interface()->isServiceRegistered(kWatcher);
        if (!toolkitOnBus)
            return NotifyIconHost::XEmbed;
        return SaysHosted(bus.call(HostRegisteredQuestion())) ? NotifyIconHost::StatusNotifierItem
                                                              : NotifyIconHost::XEmbed;
    }

private slots:
    void OwnerChanged(const QString&, const QString&, const QString& owner)
    {
        if (!owner.isEmpty()) {
            Ask();
            return;
        }
        ++m_asked;  // what a watcher that has gone answers counts no more
        Found(NotifyIconHost::XEmbed);
    }
    void HostTold() { Ask(); }

private:
    // Asked without waiting, so that a panel slow to answer holds up nothing. A watcher
    // without a host shows no icons: the icons stay in an XEmbed tray meanwhile.
    void Ask()
    {
        const unsigned question = ++m_asked;
        auto* answer = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(HostRegisteredQuestion()), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            if (question == m_asked)
                Found(SaysHosted(call->reply()) ? NotifyIconHost::StatusNotifierItem : NotifyIconHost::XEmbed);
        });
    }

    void Found(NotifyIconHost now)
    {
        if (host == now)
            return;
        host = now;
        if (changed)
            changed();
    }

    unsigned m_asked = 0;  // the latest question; the answer to an older one is stale
};

Follower& TheFollower()
{
    static Follower* follower = new Follower;  // lives as long as the program, as the bus does
    return *follower;
}

}  // namespace

NotifyIconHost CurrentNotifyIconHost()
{
    if (const auto& fixed = seams::detail::NotifyIconHostKind())
        return *fixed == seams::TrayHost::StatusNotifierItem ? NotifyIconHost::StatusNotifierItem
                                                              : NotifyIconHost::XEmbed;
    Follower& f = TheFollower();
    if (!f.host)
        f.host = f.FirstLook();
    return *f.host;
}

bool NotifyIconHostOnBus()
{
    return !seams::detail::NotifyIconHostKind() && CurrentNotifyIconHost() == NotifyIconHost::StatusNotifierItem;
}

bool ToolkitIconsOnBus()
{
    if (seams::detail::NotifyIconHostKind())
        return false;
    CurrentNotifyIconHost();
    return TheFollower().toolkitOnBus;
}

void OnNotifyIconHostChange(std::function<void()> changed)
{
    TheFollower().changed = std::move(changed);
}

}  // namespace platform

#include "notify_host.moc"
