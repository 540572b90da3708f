#include "platform/tray/xembed_icon_impl.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/windows/x11.h"

namespace platform {
namespace {

using x11::Atom;
using x11::Connection;

// The screen the display names ("host:display.screen"), whose tray the icon goes to.
int ScreenNumber()
{
    const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    const auto colon = display.rfind(':');
    const auto dot = display.find('.', colon == std::string::npos ? 0 : colon);
    return dot == std::string::npos ? 0 : std::atoi(display.c_str() + dot + 1);
}

xcb_screen_t* Screen(xcb_connection_t* c)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int n = ScreenNumber(); n > 0 && it.rem > 1; --n)
        xcb_screen_next(&it);
    return it.data;
}

// The tray's selection, whose owner is the tray.
xcb_atom_t TraySelection(xcb_connection_t* c)
{
    return Atom(c, ("_NET_SYSTEM_TRAY_S" + std::to_string(ScreenNumber())).c_str());
}

xcb_window_t TrayManager(xcb_connection_t* c)
{
    auto cookie = xcb_get_selection_owner(c, TraySelection(c));
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// The system tray's request to take a window in (SYSTEM_TRAY_REQUEST_DOCK).
void RequestDock(xcb_connection_t* c, xcb_window_t tray, xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = tray;
    event.type = Atom(c, "_NET_SYSTEM_TRAY_OPCODE");
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 0;
    event.data.data32[2] = window;
    xcb_send_event(c, 0, tray, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

}  // namespace

// The icon's window: as the toolkit's own XEmbed icon, a small frameless window that the
// tray takes in, which draws the look over the tray's own background and reports the
// clicks as the toolkit's icon does (the left press a click, its second press within the
// double-click time a double-click, the right and middle presses their own).
class XEmbedIcon::Window : public QWidget {
public:
    Window(const IconLook& look, StatusNotifierItem::Clicked clicked)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint),
          m_look(look), m_clicked(std::move(clicked))
    {
        setAttribute(Qt::WA_AlwaysShowToolTips);
        setAttribute(Qt::WA_QuitOnClose, false);
        setToolTip(look.toolTip);
        setGeometry(0, 0, 22, 22);  // the tray gives it the size it shows icons at
        createWinId();
        // The window shows its parent's background where nothing is drawn on it: the
        // tray's, once the tray has taken it in. The picture's clear corners show that.
        if (xcb_connection_t* c = Connection()) {
            const std::uint32_t parentRelative = XCB_BACK_PIXMAP_PARENT_RELATIVE;
            xcb_change_window_attributes(c, xcb_window_t(winId()), XCB_CW_BACK_PIXMAP, &parentRelative);
        }
    }

    void LookChanged()
    {
        setToolTip(m_look.toolTip);
        update();
    }

    // The tray's background behind the window is read again at the next drawing.
    void BackgroundChanged() { m_background = QPixmap(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_background.isNull() || m_background.size() != size())
            m_background = TrayBackground();
        QPainter painter(this);
        if (!m_background.isNull())
            painter.drawPixmap(0, 0, m_background);
        m_look.icon.paint(&painter, rect());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        BackgroundChanged();
        QWidget::resizeEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        switch (event->button()) {
        case Qt::LeftButton: m_clicked(QSystemTrayIcon::Trigger, std::nullopt); break;
        case Qt::RightButton: m_clicked(QSystemTrayIcon::Context, std::nullopt); break;
        case Qt::MiddleButton: m_clicked(QSystemTrayIcon::MiddleClick, std::nullopt); break;
        default: break;
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_clicked(QSystemTrayIcon::DoubleClick, std::nullopt);
    }

private:
    // What the tray shows behind the window: cleared to its parent-relative background and
    // read back from the server.
    QPixmap TrayBackground()
    {
        xcb_connection_t* c = Connection();
        if (!c || !screen())
            return {};
        xcb_clear_area(c, 0, xcb_window_t(winId()), 0, 0, 0, 0);
        // A round trip: the clear is done before the read.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return screen()->grabWindow(winId());
    }

    const IconLook& m_look;
    StatusNotifierItem::Clicked m_clicked;
    QPixmap m_background;
};

XEmbedIcon::XEmbedIcon(const IconLook& look, StatusNotifierItem::Clicked clicked)
    : m_look(look), m_clicked(std::move(clicked))
{
    if (xcb_connection_t* c = Connection()) {
        m_root = Screen(c)->root;
        m_manager = Atom(c, "MANAGER");
        m_selection = TraySelection(c);
    }
    qGuiApp->installNativeEventFilter(this);
    Dock();
}

XEmbedIcon::~XEmbedIcon()
{
    qGuiApp->removeNativeEventFilter(this);
    if (!x11::ServerLost())  // the tray went with the server
        delete m_window.data();
}

void XEmbedIcon::LookChanged()
{
    if (m_window)
        m_window->LookChanged();
}

// Into the tray there is; with none, the icon waits for one to start. The window is shown
// only once the tray has taken it in: one already on the screen as the tray takes it is
// unmapped and mapped again on the way, and a tray may read that as the icon withdrawing
// (icewm then keeps its place for the icon hidden).
void XEmbedIcon::Dock()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const xcb_window_t tray = TrayManager(c);
    if (tray == XCB_WINDOW_NONE)
        return;
    delete m_window.data();
    m_window = new Window(m_look, m_clicked);
    RequestDock(c, tray, xcb_window_t(m_window->winId()));
}

bool XEmbedIcon::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != "xcb_generic_event_t" || m_root == XCB_WINDOW_NONE)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        // A tray took the selection (MANAGER, sent to the root window): the icon goes there,
        // out of the one that had it, if any.
        const auto* said = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (said->window == m_root && said->format == 32 && said->type == m_manager &&
            said->data.data32[1] == m_selection)
            Dock();
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* moved = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (!m_window || moved->window != xcb_window_t(m_window->winId()))
            break;
        if (moved->parent == m_root) {
            // The tray let the window go, or went itself: it stands on the root alone.
            m_window->hide();
            m_window->deleteLater();
            m_window = nullptr;
        } else {
            // Taken in: the tray maps it (the toolkit's window asks for that in its
            // _XEMBED_INFO), and it draws over its new background.
            m_window->BackgroundChanged();
            if (!m_window->isVisible())
                m_window->show();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace platform
