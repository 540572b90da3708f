#include "platform/tray/notify_host.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <climits>
#include <optional>
#include <utility>

#include "platform/seams/seams.h"
#include "platform/system/freed_memory.h"

namespace platform {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

// However long the watcher takes: the icon is placed once it answers. A watcher that
// leaves the bus meanwhile ends the question itself (the bus answers for it).
constexpr int kNoTimeout = INT_MAX;

QDBusMessage HostRegisteredQuestion()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(kWatcher, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    // Asked of a watcher that is there; none is started for the question.
    ask.setAutoStartService(false);
    return ask;
}

bool SaysHosted(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Follows the watcher's name on the session bus and its word that a host came or went,
// asking the watcher without ever waiting for it: a panel that is slow to answer, or
// never answers, holds up nothing.
class Follower : public QObject {
    Q_OBJECT
public:
    std::optional<NotifyIconHost> host;  // as last found; none before the first answer
    std::function<void()> changed;

    // The first look, as the first icon is being added.
    void Start()
    {
        if (m_started)
            return;
        m_started = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            host = NotifyIconHost::XEmbed;
            return;
        }
        // Followed before the first question, so that a watcher coming in between is seen.
        auto* names = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(names, &QDBusServiceWatcher::serviceOwnerChanged, this, &Follower::OwnerChanged);
        for (const char* told : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            bus.connect(kWatcher, kWatcherPath, kWatcher, QString::fromLatin1(told), this, SLOT(HostTold()));
        // Without a watcher the bus answers at once that there is none.
        Send();
    }

private slots:
    void OwnerChanged(const QString&, const QString&, const QString& owner)
    {
        // The question out went to a watcher that has gone: its answer counts no more.
        ++m_asked;
        m_out = false;
        if (owner.isEmpty())
            Found(NotifyIconHost::XEmbed);
        else
            Send();
    }
    void HostTold()
    {
        MayHaveFreedMemory();
        Ask();
    }

private:
    // One question at a time: a reason to ask that comes while one is out makes its answer
    // out of date, and the watcher is asked again once that answer is in. However many
    // times a watcher says that its host came or went, it is asked at most twice meanwhile.
    void Ask()
    {
        if (m_out)
            m_again = true;
        else
            Send();
    }

    // A watcher without a host shows no icons: the icons go to an XEmbed tray meanwhile.
    void Send()
    {
        m_again = false;
        m_out = true;
        const unsigned question = ++m_asked;
        auto* answer = new QDBusPendingCallWatcher(
            QDBusConnection::sessionBus().asyncCall(HostRegisteredQuestion(), kNoTimeout), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            if (question != m_asked)
                return;
            m_out = false;
            if (m_again)
                Send();
            else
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

    bool m_started = false;
    unsigned m_asked = 0;  // the latest question; the answer to an older one is stale
    bool m_out = false;    // whether the latest question waits for its answer
    bool m_again = false;  // whether the watcher is to be asked again when it answers
};

Follower& TheFollower()
{
    static Follower* follower = new Follower;  // lives as long as the program, as the bus does
    return *follower;
}

}  // namespace

std::optional<NotifyIconHost> CurrentNotifyIconHost()
{
    if (const auto& fixed = seams::detail::NotifyIconHostKind())
        return *fixed == seams::TrayHost::StatusNotifierItem ? NotifyIconHost::StatusNotifierItem
                                                              : NotifyIconHost::XEmbed;
    Follower& f = TheFollower();
    f.Start();
    return f.host;
}

bool NotifyIconHostOnBus()
{
    return !seams::detail::NotifyIconHostKind() && CurrentNotifyIconHost() == NotifyIconHost::StatusNotifierItem;
}

void OnNotifyIconHostChange(std::function<void()> changed)
{
    TheFollower().changed = std::move(changed);
}

}  // namespace platform

#include "notify_host.moc"
