#include "platform/shell32.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ansi.h"
#include "platform/app.h"
#include "platform/draw/picture_impl.h"
#include "platform/little_endian.h"
#include "platform/menu.h"
#include "platform/picture.h"
#include "platform/seams/seams.h"
#include "platform/system/freed_memory.h"
#include "platform/system/instance.h"
#include "platform/system/tick_source.h"
#include "platform/tray/notify_host.h"
#include "platform/tray/sni/icon_theme.h"
#include "platform/tray/sni/menu_export.h"
#include "platform/tray/sni/status_notifier_impl.h"
#include "platform/tray/tray_impl.h"
#include "platform/user32.h"
#include "platform/window.h"
#include "platform/windows/menu_impl.h"

namespace platform {
namespace {

constexpr std::size_t kHeaderBytes = 24;

// What the shell takes from the record's bytes: as many as cbSize says, at most the
// record's own; the tooltip runs to its first zero byte.
struct Request {
    std::uint32_t hWnd = 0, uID = 0, uFlags = 0, uCallbackMessage = 0, hIcon = 0;
    std::string tip;
};

std::optional<Request> ReadRecord(const std::array<std::uint8_t, kNotifyIconDataBytes>& bytes)
{
    const std::size_t size = std::min<std::size_t>(GetU32(bytes, 0), bytes.size());
    if (size < kHeaderBytes)
        return std::nullopt;
    Request r;
    r.hWnd = GetU32(bytes, 4);
    r.uID = GetU32(bytes, 8);
    r.uFlags = GetU32(bytes, 12);
    r.uCallbackMessage = GetU32(bytes, 16);
    r.hIcon = GetU32(bytes, 20);
    const auto tipBegin = bytes.begin() + kHeaderBytes;
    const auto tipEnd = std::find(tipBegin, bytes.begin() + std::ptrdiff_t(size), std::uint8_t(0));
    r.tip = AnsiToText(std::string(tipBegin, tipEnd));
    return r;
}

QIcon IconOf(std::uint32_t handle)
{
    const Picture* picture = PictureFromHandle(handle);
    return picture ? picture->impl().icon : QIcon();
}

void Apply(TrayIcon& icon, const Request& r)
{
    if (r.uFlags & NIF_MESSAGE)
        icon.callbackMessage = r.uCallbackMessage;
    if (r.uFlags & NIF_ICON) {
        icon.hIcon = r.hIcon;
        icon.look.icon = IconOf(r.hIcon);
    }
    if (r.uFlags & NIF_TIP)
        icon.look.toolTip = QString::fromStdString(r.tip);
    if (icon.sni)
        icon.sni->LookChanged();
    if (icon.xembed)
        icon.xembed->LookChanged();
}

// Not a mouse message: a request to bring the icon's window back. It becomes one as it
// runs, so that however many come together, each finds the window as the one before left
// it: the double-click that shows a hidden window, or the click that brings a shown one
// forward; never a second double-click that hides it again.
constexpr std::uint32_t kBringBack = 0x10000;

// The mouse message of a click. An XEmbed tray reports a double-click as a click and a
// double-click; a StatusNotifierItem host reports only clicks, so two quick clicks
// there make the double-click.
std::uint32_t MouseMessage(TrayIcon& icon, QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: {
        const int interval = QApplication::doubleClickInterval();
        if (icon.lastClick.isValid() && icon.lastClick.elapsed() < interval) {
            icon.lastClick.invalidate();
            return WM_LBUTTONDBLCLK;
        }
        // Some StatusNotifierItem hosts (GNOME's) keep the single click for a menu of
        // their own and report only the double-click, as one click: there a hidden window
        // could never come back. So on such a host a click on a hidden window's icon brings
        // it back, and another one right behind it, the second half of a double-click on a
        // host that reports every click, only brings it forward.
        if (icon.shownByClick.isValid() && icon.shownByClick.elapsed() < interval)
            return WM_LBUTTONUP;
        const Window* window = WindowFromHandle(icon.hWnd);
        if (icon.sni && window && !window->Visible()) {
            icon.shownByClick.start();
            return kBringBack;
        }
        icon.lastClick.start();
        return WM_LBUTTONUP;
    }
    case QSystemTrayIcon::DoubleClick:
        icon.lastClick.invalidate();
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONUP;
    default:
        return 0;
    }
}

// One message on its way to an icon's window, with the place on the screen that the
// notification area named for the menu it may open.
struct Message {
    Key icon;
    std::uint32_t message = 0;
    std::optional<QPoint> at;
    unsigned request = 0;  // the number it arrived under, as a request that may open the menu
};

// The icon's callback: the mouse message reaches the window as a mouse move whose x
// is the message in twips, the only form of it that a window's events carry. It is
// posted, as the shell posts it, so that the icon's own mouse event has ended before
// the window's handler runs a modal menu.
//
// The right button's handler lets pending events run before its menu opens, so a message
// that comes meanwhile runs inside it, and a burst of them would nest one inside the
// other without end. They nest only as deep as a person's clicks do; deeper ones wait, in
// order, until the ones running have returned.
constexpr int kDeepestMessage = 8;
int g_messagesRunning = 0;

std::deque<Message>& WaitingMessages()
{
    static std::deque<Message> waiting;
    return waiting;
}

void RunMessage(const Message& m)
{
    MayHaveFreedMemory();
    if (g_messagesRunning >= kDeepestMessage) {
        WaitingMessages().push_back(m);
        return;
    }
    ++g_messagesRunning;
    TickSource::CatchUpAll();  // the click may change what the timers draw
    if (Window* window = WindowFromHandle(m.icon.first)) {
        std::uint32_t message = m.message;
        if (message == kBringBack)
            message = window->Visible() ? WM_LBUTTONUP : WM_LBUTTONDBLCLK;
        const PopupPlace place(m.at, m.request);
        window->OnMouseMove(0, 0, float(message) * TwipsPerPixelX(), 0);
        // The window brought back takes the keyboard too, wherever the focus was.
        if (m.message == kBringBack)
            window->SetFocus();
    }
    --g_messagesRunning;
    while (g_messagesRunning == 0 && !WaitingMessages().empty()) {
        const Message next = WaitingMessages().front();
        WaitingMessages().pop_front();
        RunMessage(next);
    }
}

// The messages posted and not yet run, in order. They wait in a queue of the layer's own,
// each taking a turn of its own in the event loop, one turn posted at a time: a handler
// that lets pending events run finds the next one waiting, as it would find a message
// that the toolkit queued. A flood of them (100,000 clicks reported over the session bus)
// grew the toolkit's queue for good; this one gives its memory back as it empties.
std::deque<Message>& PostedMessages()
{
    static std::deque<Message> posted;
    return posted;
}
bool g_turnPosted = false;

void PostTurn()
{
    if (g_turnPosted || PostedMessages().empty())
        return;
    g_turnPosted = true;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            g_turnPosted = false;
            if (PostedMessages().empty())
                return;
            const Message m = PostedMessages().front();
            PostedMessages().pop_front();
            PostTurn();  // before the message runs, so that its handler finds the next
            RunMessage(m);
        },
        Qt::QueuedConnection);
}

void DeliverMessage(const Key& key, const TrayIcon& icon, std::uint32_t message, std::optional<QPoint> at)
{
    if (message == 0 || icon.callbackMessage != WM_MOUSEMOVE)
        return;
    PostedMessages().push_back(Message{key, message, at, PopupRequestArrives()});
    PostTurn();
}

// An icon taken away gets no more of its messages.
void ForgetMessages(const Key& key)
{
    for (std::deque<Message>* queue : {&PostedMessages(), &WaitingMessages()})
        std::erase_if(*queue, [&key](const Message& m) { return m.icon == key; });
}

void Deliver(const Key& key, QSystemTrayIcon::ActivationReason reason, std::optional<QPoint> at)
{
    MayHaveFreedMemory();
    auto it = Icons().find(key);
    if (it == Icons().end())
        return;
    TrayIcon& icon = it->second;
    DeliverMessage(key, icon, MouseMessage(icon, reason), at);
}

IconClicked ClicksOf(const Key& key)
{
    return [key](QSystemTrayIcon::ActivationReason reason, std::optional<QPoint> at) { Deliver(key, reason, at); };
}

// Puts the icon where the desktop's notification area of the moment shows it: on the
// bus for a StatusNotifierItem host, in an XEmbed tray otherwise, and nowhere while the
// kind of notification area is not known yet. Moved from one to the other, it keeps its
// look, its tooltip, its menu and where its clicks go. The toolkit's own icon is never
// made: it would ask a watcher on the bus, and wait for it, as it is made, and it draws
// itself at whatever size a tray gives it.
void Place(const Key& key, TrayIcon& icon)
{
    const std::optional<NotifyIconHost> host = CurrentNotifyIconHost();
    if (!host)
        return;
    if (*host == NotifyIconHost::StatusNotifierItem) {
        icon.xembed.reset();
        if (!icon.sni) {
            icon.sni = std::make_unique<StatusNotifierItem>(icon.look, ClicksOf(key), NotifyIconHostOnBus());
            if (icon.menu)
                icon.sni->SetMenu(*icon.menu);
        }
        return;
    }
    icon.sni.reset();
    if (!icon.xembed)
        icon.xembed = std::make_unique<XEmbedIcon>(icon.look, ClicksOf(key));
}

void FollowNotifyIconHost()
{
    for (auto& [key, icon] : Icons())
        Place(key, icon);
}

// Whatever the notification area (one may show the icon where nobody looks, or have
// gone), the person who starts the program again expects to see it.
void BringBackIconWindows()
{
    for (const auto& [key, icon] : Icons())
        DeliverMessage(key, icon, kBringBack, std::nullopt);
}

std::int32_t Add(const Key& key, const Request& r)
{
    if (Icons().count(key))
        return 0;
    // A later copy's request comes to the icons, which know their windows; and the icons
    // follow the notification area wherever the desktop puts it next.
    static const bool listening =
        (OnComeBackRequest(BringBackIconWindows), OnNotifyIconHostChange(FollowNotifyIconHost), true);
    (void)listening;
    // The pictures' files that earlier runs left behind go as this one starts, once its
    // windows are up. And what the notification area sends may come in floods (100,000
    // clicks at once over the session bus): the memory they pass through goes back.
    static const bool started =
        (QTimer::singleShot(0, qApp, [] { IconTheme::RemoveLeftBehind(); }), WatchFreedMemory(), true);
    (void)started;
    TrayIcon& icon = Icons()[key];
    icon.hWnd = r.hWnd;
    Apply(icon, r);
    Place(key, icon);
    return 1;
}

std::int32_t Modify(const Key& key, const Request& r)
{
    auto it = Icons().find(key);
    if (it == Icons().end())
        return 0;
    Apply(it->second, r);
    return 1;
}

std::int32_t Delete(const Key& key)
{
    auto it = Icons().find(key);
    if (it == Icons().end())
        return 0;
    Icons().erase(it);
    ForgetMessages(key);
    return 1;
}

}  // namespace

std::map<Key, TrayIcon>& Icons()
{
    static std::map<Key, TrayIcon> icons;
    return icons;
}

void Click(const Key& key, QSystemTrayIcon::ActivationReason reason)
{
    Deliver(key, reason, std::nullopt);
}

bool MessagesPosted()
{
    return !PostedMessages().empty();
}

std::array<std::uint8_t, kNotifyIconDataBytes> EncodeNotifyIconData(const NOTIFYICONDATA& data)
{
    std::array<std::uint8_t, kNotifyIconDataBytes> bytes{};
    PutU32(bytes, 0, data.cbSize);
    PutU32(bytes, 4, data.hWnd);
    PutU32(bytes, 8, data.uID);
    PutU32(bytes, 12, data.uFlags);
    PutU32(bytes, 16, data.uCallbackMessage);
    PutU32(bytes, 20, data.hIcon);
    std::copy(data.szTip.begin(), data.szTip.end(), bytes.begin() + kHeaderBytes);
    return bytes;
}

std::int32_t Shell_NotifyIconA(std::uint32_t message, const NOTIFYICONDATA& data)
{
    const auto bytes = EncodeNotifyIconData(data);
    if (seams::detail::NotifyIconRecorded())
        seams::NotifyIconCalls().push_back({message, bytes});
    const std::optional<Request> request = ReadRecord(bytes);
    if (!request)
        return 0;
    const Key key{request->hWnd, request->uID};
    switch (message) {
    case NIM_ADD: return Add(key, *request);
    case NIM_MODIFY: return Modify(key, *request);
    case NIM_DELETE: return Delete(key);
    default: return 0;
    }
}

std::int32_t SetNotifyIconMenu(std::uint32_t hWnd, std::uint32_t uID, MenuItem& menu)
{
    auto it = Icons().find({hWnd, uID});
    if (it == Icons().end())
        return 0;
    it->second.menu = &menu;
    // An XEmbed tray gets no menu: it passes the right click on to the window.
    if (it->second.sni)
        it->second.sni->SetMenu(menu);
    return 1;
}

MenuExport* NotifyIconMenuExport(std::uint32_t hWnd, std::uint32_t uID)
{
    auto it = Icons().find({hWnd, uID});
    return it == Icons().end() || !it->second.sni ? nullptr : it->second.sni->Menu();
}

}  // namespace platform
