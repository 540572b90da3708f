#include "platform/tray/xembed/xembed_icon_impl.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/system/freed_memory.h"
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

// The visual the tray asks its icons to use (_NET_SYSTEM_TRAY_VISUAL), when it is one with
// an alpha channel (a tray on a compositing desktop): its id and its depth.
struct TrayVisual {
    xcb_visualid_t id = 0;  // 0: the screen's own, the tray's background seen through
    std::uint8_t depth = 0;
};

TrayVisual AlphaVisualOf(xcb_connection_t* c, xcb_window_t tray)
{
    auto cookie = xcb_get_property(c, 0, tray, Atom(c, "_NET_SYSTEM_TRAY_VISUAL"), XCB_ATOM_VISUALID, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return {};
    const auto wanted = *static_cast<const xcb_visualid_t*>(xcb_get_property_value(reply.get()));
    for (auto depths = xcb_screen_allowed_depths_iterator(Screen(c)); depths.rem; xcb_depth_next(&depths))
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == wanted && depths.data->depth == 32)
                return {wanted, 32};
    return {};
}

// The window the tray takes in: one of the layer's own, which the tray may size as it
// likes, without a picture of its own (its parent's background shows through, or nothing
// on a tray with an alpha channel); the icon is drawn in a window inside it. No window
// manager takes it, not even for the moment that a tray which has ended leaves it on the
// screen.
// A visual of its own needs a colormap of its own, which goes with the window.
xcb_window_t MakeHolder(xcb_connection_t* c, const TrayVisual& visual, xcb_colormap_t& colormap)
{
    xcb_screen_t* screen = Screen(c);
    const xcb_window_t holder = xcb_generate_id(c);
    constexpr std::uint16_t kSize = XEmbedIcon::kTraySize;
    colormap = XCB_NONE;
    if (visual.id) {
        colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual.id);
        const std::uint32_t values[] = {0, 0, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY, colormap};
        xcb_create_window(c, visual.depth, holder, screen->root, 0, 0, kSize, kSize, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          visual.id,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                              XCB_CW_COLORMAP,
                          values);
    } else {
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, holder, screen->root, 0, 0, kSize, kSize, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    }
    // The tray maps it once it has taken it in.
    const std::uint32_t info[] = {0, 1};  // XEmbed version 0, mapped
    const xcb_atom_t xembedInfo = Atom(c, "_XEMBED_INFO");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, holder, xembedInfo, xembedInfo, 32, 2, info);
    return holder;
}

}  // namespace

// The window the icon is drawn in, inside the one the tray takes in: as the toolkit's own
// XEmbed icon, a small frameless window that draws the look over the tray's own
// background (or, on a tray with an alpha channel, over nothing) and reports the clicks as
// the toolkit's icon does (the left press a click, its second press within the
// double-click time a double-click, the right and middle presses their own). However large
// the tray makes its window, this one is no larger than kLargestIcon, in its middle.
class XEmbedIcon::Window : public QWidget {
public:
    Window(const IconLook& look, IconClicked clicked, bool alpha)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_look(look), m_clicked(std::move(clicked)),
          m_alpha(alpha)
    {
        setAttribute(Qt::WA_AlwaysShowToolTips);
        setAttribute(Qt::WA_QuitOnClose, false);
        setAttribute(Qt::WA_TranslucentBackground, alpha);
        setToolTip(look.toolTip);
        createWinId();
        setGeometry(QRectF(0, 0, kTraySize / devicePixelRatioF(), kTraySize / devicePixelRatioF()).toRect());
        // Without an alpha channel the window shows its parent's background where nothing is
        // drawn on it: the tray's, through the window the tray took in. The picture's clear
        // corners show that.
        if (xcb_connection_t* c = Connection(); c && !alpha) {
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
        QPainter painter(this);
        if (m_alpha) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect(), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            if (m_background.isNull() || m_background.size() != size())
                m_background = TrayBackground();
            if (!m_background.isNull())
                painter.drawPixmap(0, 0, m_background);
        }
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
    IconClicked m_clicked;
    bool m_alpha;
    QPixmap m_background;
};

XEmbedIcon::XEmbedIcon(const IconLook& look, IconClicked clicked)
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
        Undock();
}

void XEmbedIcon::LookChanged()
{
    if (m_window)
        m_window->LookChanged();
}

// Into the tray there is; with none, the icon waits for one to start. The icon's window is
// shown only once the tray has taken it in: one already on the screen as the tray takes it
// is unmapped and mapped again on the way, and a tray may read that as the icon
// withdrawing (icewm then keeps its place for the icon hidden).
void XEmbedIcon::Dock()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const xcb_window_t tray = TrayManager(c);
    if (tray == XCB_WINDOW_NONE)
        return;
    Undock();
    const TrayVisual visual = AlphaVisualOf(c, tray);
    m_holder = MakeHolder(c, visual, m_colormap);
    m_holderWindow = QWindow::fromWinId(m_holder);
    m_window = new Window(m_look, m_clicked, visual.id != 0);
    m_window->windowHandle()->setParent(m_holderWindow);
    RequestDock(c, tray, m_holder);
}

// Out of the tray, the windows gone.
void XEmbedIcon::Undock()
{
    delete m_window.data();
    delete m_holderWindow.data();
    if (xcb_connection_t* c = Connection(); c && m_holder != XCB_WINDOW_NONE) {
        xcb_destroy_window(c, m_holder);
        if (m_colormap != XCB_NONE)
            xcb_free_colormap(c, m_colormap);
        xcb_flush(c);
    }
    m_holder = XCB_WINDOW_NONE;
    m_colormap = XCB_NONE;
}

// The icon's window in the middle of the tray's, no larger than kLargestIcon; the tray
// names its size in the screen's own pixels, the toolkit places windows in logical ones.
void XEmbedIcon::Fit(int width, int height)
{
    MayHaveFreedMemory();
    if (!m_window)
        return;
    const int w = std::min(width, kLargestIcon), h = std::min(height, kLargestIcon);
    const qreal scale = m_window->devicePixelRatioF();
    m_window->setGeometry(QRectF((width - w) / 2 / scale, (height - h) / 2 / scale, w / scale, h / scale).toRect());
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
        if (m_holder == XCB_WINDOW_NONE || moved->window != m_holder)
            break;
        if (moved->parent == m_root) {
            // The tray let the window go, or went itself: it stands on the root alone.
            QTimer::singleShot(0, m_window, [this] { Undock(); });
        } else if (m_window) {
            // Taken in: the tray maps it (its _XEMBED_INFO asks for that), and the icon
            // draws over its new background.
            m_window->BackgroundChanged();
            if (!m_window->isVisible())
                m_window->show();
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* sized = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (m_holder != XCB_WINDOW_NONE && sized->window == m_holder)
            Fit(sized->width, sized->height);
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace platform
