#include "platform/tray/sni/status_notifier_impl.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QImage>
#include <QTimer>

#include <utility>

#include "platform/draw/picture_impl.h"
#include "platform/tray/sni/icon_theme.h"
#include "platform/tray/sni/menu_export.h"

// The protocol's records, written out field by field in its signatures.
struct DBusIconImage {  // (iiay): ARGB pixels in network byte order
    int width = 0;
    int height = 0;
    QByteArray argb;
};
// The bus knows lists of these by their spelled-out name, QList<...>, not by an alias.
struct DBusToolTip {  // (sa(iiay)ss)
    QString iconName;
    QList<DBusIconImage> images;
    QString title;
    QString text;
};
Q_DECLARE_METATYPE(DBusIconImage)
Q_DECLARE_METATYPE(DBusToolTip)

// Found by the bus's generic code through the records' own namespace.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusIconImage& image)
{
    arg.beginStructure();
    arg << image.width << image.height << image.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusIconImage& image)
{
    arg.beginStructure();
    arg >> image.width >> image.height >> image.argb;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusToolTip& tip)
{
    arg.beginStructure();
    arg << tip.iconName << tip.images << tip.title << tip.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusToolTip& tip)
{
    arg.beginStructure();
    arg >> tip.iconName >> tip.images >> tip.title >> tip.text;
    arg.endStructure();
    return arg;
}

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

void RegisterIconTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusIconImage>();
        qDBusRegisterMetaType<QList<DBusIconImage>>();
        qDBusRegisterMetaType<DBusToolTip>();
        return true;
    }();
    (void)registered;
}

// The icon's picture for each size that panels show icons at, each drawn for it, so that
// a host that picks the size it shows has a sharp picture: one it scales to its own size
// comes out blurred (a 32-pixel picture on a panel's 24 pixels).
QList<DBusIconImage> Images(const QIcon& icon)
{
    QList<DBusIconImage> images;
    for (const QImage& image : platform::IconAtSizes(icon)) {
        DBusIconImage out{image.width(), image.height(), {}};
        out.argb.reserve(image.width() * image.height() * 4);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                for (int shift : {24, 16, 8, 0})
                    out.argb.push_back(char((pixel >> shift) & 0xFF));
            }
        images.push_back(out);
    }
    return images;
}

}  // namespace

namespace platform {

class StatusNotifierItem::Object : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconThemePath READ IconThemePath)
    Q_PROPERTY(QString IconName READ IconName)
    Q_PROPERTY(QList<DBusIconImage> IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ Empty)
    Q_PROPERTY(QList<DBusIconImage> OverlayIconPixmap READ NoImages)
    Q_PROPERTY(QString AttentionIconName READ Empty)
    Q_PROPERTY(QList<DBusIconImage> AttentionIconPixmap READ NoImages)
    Q_PROPERTY(QString AttentionMovieName READ Empty)
    Q_PROPERTY(DBusToolTip ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)

public:
    Object(const IconLook& look, IconTheme& theme, IconClicked clicked)
        : m_look(look), m_theme(&theme), m_clicked(std::move(clicked))
    {
        RegisterIconTypes();
    }

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const { return QCoreApplication::applicationName(); }
    QString Title() const { return QCoreApplication::applicationName(); }
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString Empty() const { return {}; }
    // A host shows the icon at a size of its own: it finds the file drawn for that size in
    // the icon's own theme, by the look's name, or else gets the look's drawings for each
    // size, of which it may scale one. Hosts read the folder first, as the properties
    // stand in order: either makes the theme.
    QString IconThemePath() const { return m_theme && !IconName().isEmpty() ? m_theme->Path() : QString(); }
    QString IconName() const { return m_theme ? m_theme->NameOf(m_look.icon) : QString(); }
    QList<DBusIconImage> IconPixmap() const { return Images(platform::DrawingsOf(m_look.icon)); }
    QList<DBusIconImage> NoImages() const { return {}; }
    DBusToolTip ToolTip() const { return {{}, {}, m_look.toolTip, {}}; }
    // The icon has clicks of its own; the menu is for the right button.
    bool ItemIsMenu() const { return false; }
    QDBusObjectPath Menu() const { return QDBusObjectPath(kMenuPath); }

    // The icon on the bus under a name of its own, told to the host's watcher now and
    // whenever a watcher starts again.
    void Publish(StatusNotifierItem& item)
    {
        static int count = 0;
        const int number = ++count;
        m_connectionName = QStringLiteral("tokibako-status-notifier-%1").arg(number);
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName));
        if (!m_bus->isConnected())
            return;
        m_service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(number);
        m_bus->registerService(m_service);
        m_bus->registerObject(kItemPath, this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                  QDBusConnection::ExportAllProperties);
        m_item = &item;
        PublishMenu();
        // A watcher that starts again knows none of the icons, and neither does one that takes
        // the name over from a watcher still running: the bus tells the latter as an owner
        // change alone, with no word of a registration.
        auto* watcher = new QDBusServiceWatcher(kWatcher, *m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    if (!owner.isEmpty())
                        TellWatcher();
                });
        // From the event loop: the menu the program hands over next is in place by then.
        QTimer::singleShot(0, this, &Object::TellWatcher);
    }

    void PublishMenu()
    {
        if (m_bus && m_bus->isConnected() && m_item && m_item->Menu())
            m_item->Menu()->Publish(*m_bus, kMenuPath);
    }

    void Unpublish()
    {
        m_item = nullptr;
        m_theme = nullptr;
        if (!m_bus)
            return;
        m_bus->unregisterObject(kMenuPath);
        m_bus->unregisterObject(kItemPath);
        m_bus.reset();
        // The host lets the icon go when its names leave the bus.
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

public slots:
    void Activate(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
        m_clicked(QSystemTrayIcon::Trigger, std::nullopt);
    }
    void SecondaryActivate(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
        m_clicked(QSystemTrayIcon::MiddleClick, std::nullopt);
    }
    // A host that shows no menu itself asks for it at the right click, at the point it
    // names: near its icon, wherever the pointer was last seen.
    void ContextMenu(int x, int y) { m_clicked(QSystemTrayIcon::Context, QPoint(x, y)); }
    void Scroll(int delta, const QString& orientation)
    {
        Q_UNUSED(delta);
        Q_UNUSED(orientation);
    }

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    void TellWatcher()
    {
        if (!m_bus || !m_bus->isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                                                           QStringLiteral("RegisterStatusNotifierItem"));
        call << m_service;
        m_bus->asyncCall(call);
    }

    const IconLook& m_look;
    IconTheme* m_theme;  // the item's, until it leaves the bus
    IconClicked m_clicked;
    StatusNotifierItem* m_item = nullptr;
    std::unique_ptr<QDBusConnection> m_bus;
    QString m_connectionName;
    QString m_service;
};

StatusNotifierItem::StatusNotifierItem(const IconLook& look, IconClicked clicked, bool onBus)
    : m_theme(std::make_unique<IconTheme>()), m_object(new Object(look, *m_theme, std::move(clicked)))
{
    if (onBus)
        m_object->Publish(*this);
}

StatusNotifierItem::~StatusNotifierItem()
{
    m_object->Unpublish();
    m_menu.reset();
    // Now, not with the object: the program may end before the event loop runs again.
    m_theme.reset();
    // A call from the bus may be what removes the icon.
    m_object->deleteLater();
}

void StatusNotifierItem::LookChanged()
{
    emit m_object->NewIcon();
    emit m_object->NewToolTip();
}

void StatusNotifierItem::SetMenu(MenuItem& menu)
{
    if (m_menu)
        return;
    m_menu = std::make_unique<MenuExport>(menu);
    m_object->PublishMenu();
}

}  // namespace platform

#include "status_notifier.moc"
