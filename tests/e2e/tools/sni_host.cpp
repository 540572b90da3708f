// A stand-in for a StatusNotifierItem notification area (such as xfce4-panel's) in the
// end-to-end suite: it owns the StatusNotifierWatcher on the session bus, says a host is
// registered, and shows what an icon's exported menu holds as a host would read it. With
// --replace it takes the watcher's name over from the host that holds it; with --no-host
// its watcher says that no host is registered. It misbehaves as panels do when told to.
// Commands on standard input, one a line; answers on standard output, ended by ".":
//   items            the registered items, one a line
//   host on|off      a host registers, or the host leaves while the watcher stays: the
//                    watcher says so (StatusNotifierHostRegistered or ...Unregistered)
//   hostsignals N    N such words, gone and back in turn, back at the end
//   late             the host leaves and comes back at once, and the question asked
//                    while it was gone (IsStatusNotifierHostRegistered) is answered only
//                    after its return, with the out-of-date "no host"; "no question"
//                    when none came within half a minute
//   asked            how many such questions have been answered so far
//   layout           the menu of the first item as it reads it whole, opening nothing:
//                    one line per entry, "depth<TAB>id<TAB>label<TAB>toggle-type<TAB>
//                    toggle-state<TAB>enabled<TAB>visible"
//   level ID         the entries of entry ID's submenu as a host that reads the menu a
//                    level at a time reads them (Plasma's: GetLayout to a depth of 1), one
//                    a line, "id<TAB>label<TAB>1" for an entry with a submenu, 0 without
//   open ID          tells the menu that the submenu of entry ID is about to open, as a
//                    host does, and prints its answer: "true" when the layout changed
//                    since it was read last
//   click ID [N]     reports N clicks (one by default) on entry ID, as a host does when it
//                    is chosen, each sent without waiting for the answer
//   signals          what the menu announced since the last ask, one a line:
//                    "LayoutUpdated <revision> <parent>" and, per item updated,
//                    "ItemsPropertiesUpdated <id> <name>=<value>..." (sorted by name)
//   icon             the pictures of the first item's IconPixmap as a host reads them, in
//                    their order: a line "<width>x<height>", then a line per row of pixels,
//                    each pixel "K" (opaque black), "W" (opaque white), "." (transparent)
//                    or "?" (anything else)
//   activate [N]     N clicks (one by default) on the first item's icon, as a host reports
//                    a click (Activate), each sent without waiting for the answer
//   contextmenu X Y [N]
//                    asks the first item for its menu at the screen point X, Y, as a host
//                    that shows no menu itself does at a right click (ContextMenu), N
//                    times (once by default), each sent before the first is answered;
//                    done once the item has answered them all
//   theme            the first item's icon as a host that looks it up by name finds it:
//                    "theme <IconThemePath>", "name <IconName>", then for each folder
//                    that the theme's hicolor/index.theme names, "size <Size> <Type>" and
//                    the name's picture there as "icon" prints one (nothing when the
//                    folder has none)
//   look             the first item's tooltip, "tooltip<TAB>title<TAB>text", then its
//                    smallest picture: "picture W H" and a line per row, a letter per
//                    pixel: W opaque white, K opaque black, . transparent, ? anything else
// An item whose service leaves the bus is taken off the list, as a host's watcher does.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSocketNotifier>
#include <QStringList>
#include <QTextStream>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char* const kWatcher = "org.kde.StatusNotifierWatcher";

struct LayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<LayoutItem> children;
};

const QDBusArgument& operator>>(const QDBusArgument& arg, LayoutItem& item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        LayoutItem childItem;
        child.variant().value<QDBusArgument>() >> childItem;
        item.children.push_back(childItem);
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

struct IconImage {
    int width = 0;
    int height = 0;
    QByteArray argb;
};

const QDBusArgument& operator>>(const QDBusArgument& arg, IconImage& image)
{
    arg.beginStructure();
    arg >> image.width >> image.height >> image.argb;
    arg.endStructure();
    return arg;
}

}  // namespace

// The watcher, answering every call on its path itself, so that it can answer late: the
// properties, the registrations, and its word that a host came or went.
class Watcher : public QDBusVirtualObject {
public:
    Watcher()
    {
        m_gone.setConnection(QDBusConnection::sessionBus());
        m_gone.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&m_gone, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& service) {
            for (const QString& name : QStringList(m_items))
                if (name.section('/', 0, 0) == service) {
                    m_items.removeAll(name);
                    Emit("StatusNotifierItemUnregistered", {name});
                }
            m_gone.removeWatchedService(service);
        });
    }

    QStringList items() const { return m_items; }
    bool hosted = true;  // what IsStatusNotifierHostRegistered answers
    int answered = 0;    // the host questions answered so far
    // The next host question is held, unanswered, until Answer; Held says whether it came.
    bool holdNext = false;
    bool Held() const { return m_held.type() == QDBusMessage::MethodCallMessage; }
    // Answers the held question as the host stood when it was asked.
    void AnswerHeld()
    {
        QDBusConnection::sessionBus().send(m_held.createReply(QVariant::fromValue(QDBusVariant(m_heldHosted))));
        m_held = QDBusMessage();
        ++answered;
    }

    // Says that a host came or went, as a watcher does.
    void TellHost(bool registered)
    {
        hosted = registered;
        Emit(registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", {});
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "<signal name=\"StatusNotifierItemRegistered\"><arg type=\"s\"/></signal>"
            "<signal name=\"StatusNotifierItemUnregistered\"><arg type=\"s\"/></signal>"
            "<signal name=\"StatusNotifierHostRegistered\"/>"
            "<signal name=\"StatusNotifierHostUnregistered\"/>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == "Get" &&
            args.size() == 2) {
            const QString name = args[1].toString();
            if (name == "IsStatusNotifierHostRegistered") {
                if (holdNext) {
                    holdNext = false;
                    m_held = message;
                    m_heldHosted = hosted;
                    return true;
                }
                ++answered;
            }
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(Property(name)))));
        } else if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == "GetAll") {
            QVariantMap all;
            for (const char* name : {"RegisteredStatusNotifierItems", "IsStatusNotifierHostRegistered", "ProtocolVersion"})
                all.insert(QString::fromLatin1(name), Property(QString::fromLatin1(name)));
            connection.send(message.createReply(QVariant::fromValue(all)));
        } else if (member == "RegisterStatusNotifierItem" && args.size() == 1) {
            // An item names its service, or only its object path on the caller's connection.
            const QString service = args[0].toString();
            const QString name = service.startsWith('/') ? message.service() + service : service;
            connection.send(message.createReply());
            if (!m_items.contains(name)) {
                m_items << name;
                m_gone.addWatchedService(name.section('/', 0, 0));
                Emit("StatusNotifierItemRegistered", {name});
            }
        } else if (member == "RegisterStatusNotifierHost") {
            connection.send(message.createReply());
        } else {
            return false;
        }
        return true;
    }

private:
    QVariant Property(const QString& name) const
    {
        if (name == "RegisteredStatusNotifierItems")
            return m_items;
        if (name == "IsStatusNotifierHostRegistered")
            return hosted;
        return 0;
    }

    void Emit(const char* name, const QVariantList& args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"),
                                                         QString::fromLatin1(kWatcher), QString::fromLatin1(name));
        signal.setArguments(args);
        QDBusConnection::sessionBus().send(signal);
    }

    QStringList m_items;
    QDBusServiceWatcher m_gone;
    QDBusMessage m_held;
    bool m_heldHosted = false;
};

namespace {

void Say(const QString& line)
{
    std::fputs((line + "\n").toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The first item's service and object path.
bool ItemAddress(const Watcher& watcher, QString& service, QString& path)
{
    if (watcher.items().isEmpty())
        return false;
    const QString item = watcher.items().first();
    const int slash = item.indexOf('/');
    service = slash < 0 ? item : item.left(slash);
    path = slash < 0 ? QStringLiteral("/StatusNotifierItem") : item.mid(slash);
    return true;
}

bool MenuAddress(const Watcher& watcher, QString& service, QString& menuPath)
{
    QString path;
    if (!ItemAddress(watcher, service, path))
        return false;
    QDBusInterface item(service, path, QStringLiteral("org.kde.StatusNotifierItem"), QDBusConnection::sessionBus());
    menuPath = item.property("Menu").value<QDBusObjectPath>().path();
    return !menuPath.isEmpty();
}

// What the menu announces, kept until asked for.
class Listener : public QObject {
    Q_OBJECT
public:
    QStringList heard;
    QString listeningTo;

public slots:
    void OnLayoutUpdated(uint revision, int parent)
    {
        heard << QStringLiteral("LayoutUpdated %1 %2").arg(revision).arg(parent);
    }
    void OnItemsPropertiesUpdated(const QDBusMessage& message)
    {
        if (message.arguments().isEmpty())
            return;
        const QDBusArgument updated = message.arguments().at(0).value<QDBusArgument>();
        updated.beginArray();
        while (!updated.atEnd()) {
            int id = 0;
            QVariantMap properties;
            updated.beginStructure();
            updated >> id >> properties;
            updated.endStructure();
            QString line = QStringLiteral("ItemsPropertiesUpdated %1").arg(id);
            for (auto it = properties.begin(); it != properties.end(); ++it)
                line += QStringLiteral(" %1=%2").arg(it.key(), it.value().toString());
            heard << line;
        }
        updated.endArray();
    }
};

LayoutItem GetLayout(QDBusInterface& menu, int parent = 0, int depth = -1)
{
    QDBusMessage reply = menu.call(QStringLiteral("GetLayout"), parent, depth, QStringList());
    LayoutItem root;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
        reply.arguments().at(1).value<QDBusArgument>() >> root;
    return root;
}

void Print(const LayoutItem& item, int depth)
{
    for (const LayoutItem& child : item.children) {
        const QVariantMap& p = child.properties;
        const QString label = p.value("type").toString() == "separator" ? QStringLiteral("-") : p.value("label").toString();
        Say(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
                .arg(depth)
                .arg(child.id)
                .arg(label, p.value("toggle-type").toString())
                .arg(p.value("toggle-state", -1).toInt())
                .arg(p.value("enabled", true).toBool() ? 1 : 0)
                .arg(p.value("visible", true).toBool() ? 1 : 0));
        Print(child, depth + 1);
    }
}

void Listen(Listener& listener, const QString& service, const QString& menuPath)
{
    if (listener.listeningTo == service + menuPath)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString interface = QStringLiteral("com.canonical.dbusmenu");
    bus.connect(service, menuPath, interface, QStringLiteral("LayoutUpdated"), &listener,
                SLOT(OnLayoutUpdated(uint, int)));
    bus.connect(service, menuPath, interface, QStringLiteral("ItemsPropertiesUpdated"), &listener,
                SLOT(OnItemsPropertiesUpdated(QDBusMessage)));
    listener.listeningTo = service + menuPath;
}

const char* PixelLetter(const char* argb)
{
    const auto alpha = static_cast<unsigned char>(argb[0]);
    const bool white = argb[1] == char(0xFF) && argb[2] == char(0xFF) && argb[3] == char(0xFF);
    const bool black = argb[1] == 0 && argb[2] == 0 && argb[3] == 0;
    if (alpha == 0)
        return ".";
    if (alpha == 0xFF && white)
        return "W";
    if (alpha == 0xFF && black)
        return "K";
    return "?";
}

void PrintIcon(const Watcher& watcher)
{
    QString service, path;
    if (!ItemAddress(watcher, service, path))
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    const QDBusArgument images =
        reply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    images.beginArray();
    while (!images.atEnd()) {
        int width = 0, height = 0;
        QByteArray argb;
        images.beginStructure();
        images >> width >> height >> argb;
        images.endStructure();
        Say(QStringLiteral("%1x%2").arg(width).arg(height));
        if (argb.size() != 4 * width * height)
            continue;
        for (int y = 0; y < height; ++y) {
            QString row;
            for (int x = 0; x < width; ++x)
                row += QLatin1String(PixelLetter(argb.constData() + 4 * (y * width + x)));
            Say(row);
        }
    }
    images.endArray();
}

// The item's icon theme as GTK reads one: the folders that its index names, each with the
// size and the type of its pictures, and in each the picture of the icon's name.
void PrintTheme(const QString& service, const QString& path)
{
    QDBusInterface item(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                        QDBusConnection::sessionBus());
    const QString interface = QStringLiteral("org.kde.StatusNotifierItem");
    auto text = [&](const QString& property) {
        const QDBusMessage reply = item.call(QStringLiteral("Get"), interface, property);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().first().value<QDBusVariant>().variant().toString()
                   : QString();
    };
    const QString folder = text(QStringLiteral("IconThemePath"));
    const QString name = text(QStringLiteral("IconName"));
    Say(QStringLiteral("theme %1").arg(folder));
    Say(QStringLiteral("name %1").arg(name));
    if (folder.isEmpty() || name.isEmpty())
        return;
    const QDir theme(folder + QStringLiteral("/hicolor"));
    QSettings index(theme.filePath(QStringLiteral("index.theme")), QSettings::IniFormat);
    for (const QString& directory : index.value(QStringLiteral("Icon Theme/Directories")).toStringList()) {
        index.beginGroup(directory);
        const QString size = index.value(QStringLiteral("Size")).toString();
        const QString type = index.value(QStringLiteral("Type"), QStringLiteral("Threshold")).toString();
        Say(QStringLiteral("size %1 %2").arg(size, type));
        index.endGroup();
        const QImage image =
            QImage(theme.filePath(directory + "/" + name + ".png")).convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        Say(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
        for (int y = 0; y < image.height(); ++y) {
            QString row;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                const char argb[] = {char(qAlpha(pixel)), char(qRed(pixel)), char(qGreen(pixel)), char(qBlue(pixel))};
                row += QLatin1String(PixelLetter(argb));
            }
            Say(row);
        }
    }
}

// Lets the bus's messages in until the condition holds, for half a minute at most.
template <class Condition>
bool WaitFor(Condition holds)
{
    QElapsedTimer waited;
    waited.start();
    while (!holds() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return holds();
}

void RunOnItem(const QString& service, const QString& path, const QStringList& words)
{
    const QString interface = QStringLiteral("org.kde.StatusNotifierItem");
    if (words[0] == "theme") {
        PrintTheme(service, path);
    } else if (words[0] == "activate") {
        const int times = words.size() > 1 ? words[1].toInt() : 1;
        QDBusMessage click = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Activate"));
        click << 0 << 0;
        for (int i = 0; i < times; ++i)
            QDBusConnection::sessionBus().send(click);
    } else if (words[0] == "contextmenu" && words.size() >= 3) {
        QDBusMessage ask = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("ContextMenu"));
        ask << words[1].toInt() << words[2].toInt();
        // All sent before the first is answered; each answered once the item has taken it.
        const int times = words.size() > 3 ? words[3].toInt() : 1;
        int answered = 0;
        for (int i = 0; i < times; ++i) {
            auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), qApp);
            QObject::connect(call, &QDBusPendingCallWatcher::finished, [&answered](QDBusPendingCallWatcher* done) {
                ++answered;
                done->deleteLater();
            });
        }
        if (!WaitFor([&] { return answered == times; }))
            Say(QStringLiteral("unanswered %1").arg(times - answered));
    } else if (words[0] == "look") {
        QDBusInterface item(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                            QDBusConnection::sessionBus());
        const QDBusMessage tip = item.call(QStringLiteral("Get"), interface, QStringLiteral("ToolTip"));
        if (tip.type() == QDBusMessage::ReplyMessage && !tip.arguments().isEmpty()) {
            const QDBusArgument arg = tip.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
            QString iconName, title, text;
            arg.beginStructure();
            arg >> iconName;
            arg.beginArray();
            while (!arg.atEnd()) {
                IconImage image;
                arg >> image;
            }
            arg.endArray();
            arg >> title >> text;
            arg.endStructure();
            Say(QStringLiteral("tooltip\t%1\t%2").arg(title, text));
        }
        const QDBusMessage pixmaps = item.call(QStringLiteral("Get"), interface, QStringLiteral("IconPixmap"));
        if (pixmaps.type() == QDBusMessage::ReplyMessage && !pixmaps.arguments().isEmpty()) {
            const QDBusArgument arg =
                pixmaps.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
            IconImage smallest;
            arg.beginArray();
            while (!arg.atEnd()) {
                IconImage image;
                arg >> image;
                if (image.argb.size() == image.width * image.height * 4 &&
                    (smallest.width == 0 || image.width < smallest.width))
                    smallest = image;
            }
            arg.endArray();
            Say(QStringLiteral("picture %1 %2").arg(smallest.width).arg(smallest.height));
            for (int y = 0; y < smallest.height; ++y) {
                QString row;
                for (int x = 0; x < smallest.width; ++x)
                    row += QLatin1String(PixelLetter(smallest.argb.constData() + 4 * (y * smallest.width + x)));
                Say(row);
            }
        }
    }
}

// The host drops out and comes back at once, and the question the item asked while it
// was gone is answered only then, with what was true when it was asked: no host.
void AnswerLate(Watcher& watcher)
{
    watcher.holdNext = true;
    watcher.TellHost(false);
    if (!WaitFor([&] { return watcher.Held(); })) {
        watcher.holdNext = false;
        Say(QStringLiteral("no question"));
        return;
    }
    watcher.TellHost(true);
    watcher.AnswerHeld();
}

bool RunOnWatcher(Watcher& watcher, const QStringList& words)
{
    if (words[0] == "items") {
        for (const QString& item : watcher.items())
            Say(item);
    } else if (words[0] == "host" && words.size() == 2) {
        watcher.TellHost(words[1] == "on");
    } else if (words[0] == "hostsignals" && words.size() == 2) {
        // Gone and back, over and over; back at the end.
        const int times = words[1].toInt();
        for (int i = times - 1; i >= 0; --i)
            watcher.TellHost(i % 2 == 0);
    } else if (words[0] == "late") {
        AnswerLate(watcher);
    } else if (words[0] == "asked") {
        Say(QString::number(watcher.answered));
    } else {
        return false;
    }
    return true;
}

void Run(Watcher& watcher, Listener& listener, const QString& line)
{
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    QString service, menuPath;
    QString itemPath;
    if (RunOnWatcher(watcher, words)) {
        // answered
    } else if (words[0] == "icon") {
        PrintIcon(watcher);
    } else if ((words[0] == "activate" || words[0] == "contextmenu" || words[0] == "look" || words[0] == "theme") &&
               ItemAddress(watcher, service, itemPath)) {
        RunOnItem(service, itemPath, words);
    } else if (MenuAddress(watcher, service, menuPath)) {
        Listen(listener, service, menuPath);
        QDBusInterface menu(service, menuPath, QStringLiteral("com.canonical.dbusmenu"), QDBusConnection::sessionBus());
        if (words[0] == "layout") {
            Print(GetLayout(menu), 0);
        } else if (words[0] == "level" && words.size() == 2) {
            for (const LayoutItem& child : GetLayout(menu, words[1].toInt(), 1).children)
                Say(QStringLiteral("%1\t%2\t%3")
                        .arg(child.id)
                        .arg(child.properties.value("label").toString())
                        .arg(child.properties.value("children-display").toString() == "submenu" ? 1 : 0));
        } else if (words[0] == "open" && words.size() == 2) {
            const QDBusReply<bool> reply = menu.call(QStringLiteral("AboutToShow"), words[1].toInt());
            Say(reply.isValid() ? (reply.value() ? "true" : "false") : "error");
        } else if (words[0] == "click" && words.size() >= 2) {
            const int times = words.size() > 2 ? words[2].toInt() : 1;
            QDBusMessage event = QDBusMessage::createMethodCall(service, menuPath, QStringLiteral("com.canonical.dbusmenu"),
                                                                QStringLiteral("Event"));
            event << words[1].toInt() << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
            for (int i = 0; i < times; ++i)
                QDBusConnection::sessionBus().send(event);
        } else if (words[0] == "signals") {
            // Whatever the menu sent before this question has arrived by its answer.
            menu.call(QStringLiteral("AboutToShow"), 0);
            QCoreApplication::processEvents();
            for (const QString& heard : listener.heard)
                Say(heard);
            listener.heard.clear();
        }
    }
    Say(QStringLiteral("."));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    Listener listener;
    // Another host may take the watcher's name over, as a panel started anew beside a
    // running one does: with --replace this one does, from whichever host holds it. With
    // --no-host the watcher has no host, as one whose panel shows no icons.
    const QStringList options = app.arguments().mid(1);
    const bool replace = options.contains(QStringLiteral("--replace"));
    watcher.hosted = !options.contains(QStringLiteral("--no-host"));
    const auto owner = bus.interface()->registerService(
        kWatcher, replace ? QDBusConnectionInterface::ReplaceExistingService : QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::AllowReplacement);
    if (!bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) ||
        owner.value() != QDBusConnectionInterface::ServiceRegistered)
        return 1;
    Say(QStringLiteral("ready"));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        char c = 0;
        bool ended = true;
        while (read(STDIN_FILENO, &c, 1) == 1) {
            if (c == '\n') {
                ended = false;
                break;
            }
            line += c;
        }
        if (ended) {
            app.quit();
            return;
        }
        Run(watcher, listener, QString::fromStdString(line));
    });
    return app.exec();
}

#include "sni_host.moc"
