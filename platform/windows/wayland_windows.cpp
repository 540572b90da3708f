// A Wayland compositor keeps its clients' windows to itself: an X11 program sees only
// XWayland's. KWin runs scripts of the user's that it is given over the session bus, and
// a script sees every window; GNOME Shell offers nothing of the kind (its show-desktop
// request hides the clock as well, and the next window brought forward shows them all
// again), so there only the X11 windows are minimised.
#include "platform/windows/wayland_windows.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QString>
#include <QVariant>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace platform::wayland {
namespace {

constexpr char kScriptName[] = "tokibako-minimise-all";

// The windows a task bar lists (no panel, no desktop, no window that skips the task bar,
// such as the clock's own) that can be minimised. KWin 6 names the list windowList.
constexpr char kScript[] = R"(var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < all.length; ++i) {
    var w = all[i];
    if (w.normalWindow && !w.skipTaskbar && w.minimizable && !w.minimized)
        w.minimized = true;
}
)";

// The script as a file that KWin can open by name and nobody can change: sealed memory of
// this process, named through /proc for as long as the program runs. KWin reads it after
// the call that starts it has returned.
QString ScriptFile()
{
    static const QString path = [] {
        const int fd = memfd_create(kScriptName, MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0)
            return QString();
        const std::string text = kScript;
        const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size()) &&
                             fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
        if (!written) {
            close(fd);
            return QString();
        }
        return QStringLiteral("/proc/%1/fd/%2").arg(getpid()).arg(fd);
    }();
    return path;
}

// One call to KWin's scripting, not waited for; it starts nothing that is not running.
void CallScripting(QDBusConnection& bus, const char* method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                                       QStringLiteral("org.kde.kwin.Scripting"),
                                                       QString::fromLatin1(method));
    call.setArguments(arguments);
    call.setAutoStartService(false);
    bus.asyncCall(call);
}

}  // namespace

bool MinimizeAll()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString file = ScriptFile();
    if (!bus.isConnected() || file.isEmpty())
        return false;
    // The calls reach KWin in the order sent: the script of the last time (which has long
    // run) goes, this one comes and runs. Elsewhere they are refused and nothing happens.
    const QString name = QString::fromLatin1(kScriptName);
    CallScripting(bus, "unloadScript", {name});
    CallScripting(bus, "loadScript", {file, name});
    CallScripting(bus, "start", {});
    return true;
}

}  // namespace platform::wayland
