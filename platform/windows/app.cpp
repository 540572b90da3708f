#include "platform/app.h"

#include <QApplication>
#include <QEventLoop>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/app_impl.h"
#include "platform/system/command_line.h"
#include "platform/system/instance.h"
#include "platform/draw/font_check.h"
#include "platform/seams/seams.h"
#include "platform/system/tick_source.h"
#include "platform/windows/translations_impl.h"
#include "platform/types.h"
#include "platform/window.h"
#include "platform/windows/x11.h"

namespace platform {
namespace {

ProgramIdentity g_identity{"tokibako", 1, 0};
Window* g_startWindow = nullptr;
int g_signalPipe[2] = {-1, -1};
bool g_ending = false;
bool g_running = false;  // the start is over and the start window runs

[[noreturn]] void EndNow()
{
    x11::Flush();
    std::fflush(nullptr);
    _exit(0);
}

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &byte, 1);
}

QtMessageHandler g_previousMessageHandler = nullptr;
void RequestEnd();

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    if (message.startsWith(QLatin1String("The X11 connection broke"))) {
        x11::MarkServerLost();
        RequestEnd();
    }
}

// Runs the start window's own ending, once, whoever asks for it.
void RequestEnd()
{
    // Before the start has finished (a later copy's guard box, say) the program has read
    // nothing and has nothing to save: it ends on the spot, without its unload.
    if (!g_running)
        EndNow();
    if (g_ending || !g_startWindow)
        return;
    g_ending = true;
    g_startWindow->OnEndRequested();
}

// A Unix desktop ends programs with signals and the end of the X session, not with
// window messages; each of them goes through the start window's ending.
void InstallEndHandlers(QApplication& app)
{
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            char buffer[16];
            while (read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
            }
            RequestEnd();
        });
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaction(sig, &action, nullptr);
        // A write to a server that has just gone must not end the program before its ending.
        signal(SIGPIPE, SIG_IGN);
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [](QSessionManager&) { RequestEnd(); });
    x11::WatchForServerLoss(RequestEnd);
    // The toolkit may notice the end of the server first, in the middle of its own work; it
    // says so just before it leaves through exit(), while everything is still alive.
    g_previousMessageHandler = qInstallMessageHandler(OnToolkitMessage);
}

// Whatever a person does with the program's windows may change what the timers draw (a
// drag, a menu, a click on a button): the ticks they slept over are done with before the
// event is handled, and the next mark ticks.
class InputWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            TickSource::CatchUpAll();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A platform list ("wayland;xcb", "wayland:option") with every Wayland entry made X11's.
QByteArray X11ForWayland(const QByteArray& platforms)
{
    QList<QByteArray> entries = platforms.split(';');
    for (QByteArray& entry : entries)
        if (entry.toLower().startsWith("wayland"))
            entry = "xcb";
    return entries.join(';');
}

// The program needs what a window manager offers X11 clients alone: its own place on the
// screen, the always-on-top layer, every workspace, no taskbar button, moves it asks for.
// A Wayland desktop offers them through XWayland, so a Wayland platform, which the
// session's environment or the command line may name, is taken as X11's; without an X
// display the command line then says so.
void PreferX11(int argc, char** argv)
{
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", named.isEmpty() ? QByteArray("xcb") : X11ForWayland(named));
    static std::vector<QByteArray> rewritten;  // what argv points at, for the program's life
    rewritten.reserve(std::size_t(argc));
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") != 0 && std::strcmp(argv[i], "--platform") != 0)
            continue;
        const QByteArray value = X11ForWayland(argv[i + 1]);
        if (value != argv[i + 1]) {
            rewritten.push_back(value);
            argv[i + 1] = rewritten.back().data();
        }
        ++i;
    }
}

}  // namespace

void WatchInput(QApplication& app)
{
    app.installEventFilter(new InputWatch);
}

bool IsStartWindow(const Window* window)
{
    return window && window == g_startWindow;
}

bool StartIsOver()
{
    return g_running;
}

int Run(int argc, char** argv, const ProgramIdentity& identity, const std::function<void()>& start)
{
    g_identity = identity;
    PreferX11(argc, argv);
    if (const int status = AnswerCommandLine(argc, argv, identity); status >= 0)
        return status;
    // The plain Unix event loop wakes more cheaply than the GLib one, and
    // it runs socket notifiers before the X events, so the end of the server is seen first.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // The windows are tiny: a plain image put costs less than a shared-memory one, which
    // the toolkit follows with a round trip to the X server on every repaint.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Without a session bus the D-Bus library would start one by running dbus-launch from
    // the PATH; the program starts nothing of its own accord.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QApplication app(argc, argv);
    app.setApplicationName(QString::fromStdString(identity.name));
    app.setQuitOnLastWindowClosed(false);
    LoadToolkitTranslations();
    InstallEndHandlers(app);
    WatchInput(app);
    WarnIfNoJapaneseFont();
    start();
    g_running = true;
    return app.exec();
}

void SetStartWindow(Window* window)
{
    g_startWindow = window;
}

void End()
{
    if (seams::detail::EndCaptured()) {
        seams::detail::CountEnd();
        throw seams::EndCalled{};
    }
    // The running copy brings its windows forward with the focus once the window manager
    // has taken this copy's box away: the box's unmapping is handled before the request goes.
    x11::Sync();
    AskRunningCopyToComeBack();
    EndNow();
}

void DoEvents(std::uint32_t waitMs)
{
    if (waitMs == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // Block until something happens or the time is up, so that a wait costs no CPU.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(int(std::min<std::uint32_t>(waitMs, INT_MAX)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

int VersionMajor() { return g_identity.versionMajor; }
int VersionMinor() { return g_identity.versionMinor; }
float TwipsPerPixelX() { return float(kTwipsPerPixel); }

}  // namespace platform
