#include "platform/x11.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <sys/socket.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::x11 {
namespace {

xcb_connection_t* Connection()
{
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

const char* StateName(State s)
{
    switch (s) {
    case State::SkipTaskbar: return "_NET_WM_STATE_SKIP_TASKBAR";
    case State::SkipPager: return "_NET_WM_STATE_SKIP_PAGER";
    case State::Above: return "_NET_WM_STATE_ABOVE";
    case State::Sticky: return "_NET_WM_STATE_STICKY";
    }
    return "";
}

void SendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                std::uint32_t d1 = 0, std::uint32_t d2 = 0)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = 1;  // the request comes from an ordinary application
    xcb_send_event(c, 0, Root(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// Whether the window manager lists the atom in _NET_SUPPORTED.
bool Supported(xcb_connection_t* c, xcb_atom_t atom)
{
    auto cookie = xcb_get_property(c, 0, Root(c), Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

}  // namespace

bool Available()
{
    return Connection() != nullptr;
}

void SetInitialStates(std::uint32_t window, const std::vector<State>& states)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    std::vector<xcb_atom_t> atoms;
    for (State s : states)
        atoms.push_back(Atom(c, StateName(s)));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        std::uint32_t(atoms.size()), atoms.data());
}

void SetOnAllDesktops(std::uint32_t window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32,
                        1, &kAllDesktops);
}

void SetOwnFrameMoveAndClose(std::uint32_t window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    // The Motif hints: flags, functions, decorations, input mode, status.
    constexpr std::uint32_t kFunctionsAndDecorations = 1 | 2;
    constexpr std::uint32_t kMoveAndClose = 4 | 32;
    constexpr std::uint32_t kNoDecorations = 0;
    const std::uint32_t hints[5] = {kFunctionsAndDecorations, kMoveAndClose, kNoDecorations, 0, 0};
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, hints);
}

bool BeginMove(std::uint32_t window, int rootX, int rootY, int button)
{
    xcb_connection_t* c = Connection();
    if (!c || ServerLost() || !Supported(c, Atom(c, "_NET_WM_MOVERESIZE")))
        return false;
    // The press gave us the pointer; the window manager can take it only once we let go.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    constexpr std::uint32_t kMove = 8;
    constexpr std::uint32_t kFromApplication = 1;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(c, "_NET_WM_MOVERESIZE");
    event.data.data32[0] = std::uint32_t(rootX);
    event.data.data32[1] = std::uint32_t(rootY);
    event.data.data32[2] = kMove;
    event.data.data32[3] = std::uint32_t(button);
    event.data.data32[4] = kFromApplication;
    xcb_send_event(c, 0, Root(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    return true;
}

void ChangeState(std::uint32_t window, State state, bool add)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    SendToRoot(c, window, Atom(c, "_NET_WM_STATE"), add ? 1 : 0, Atom(c, StateName(state)));
    xcb_flush(c);
}

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

bool HoldsAtom(const PropertyReply& reply, xcb_atom_t atom)
{
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

}  // namespace

void IconifyAllExcept(const std::vector<std::uint32_t>& keep)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    auto cookie = xcb_get_property(c, 0, Root(c), Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096);
    PropertyReply reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32)
        return;
    const auto* listed = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    const std::vector<xcb_window_t> windows(listed, listed + xcb_get_property_value_length(reply.get()) / 4);
    const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE"), state = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t dock = Atom(c, "_NET_WM_WINDOW_TYPE_DOCK"), desktop = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_atom_t skipTaskbar = Atom(c, StateName(State::SkipTaskbar));
    // All questions go out before the first answer is read: one round trip, not one a window.
    std::vector<xcb_get_property_cookie_t> types, states;
    for (xcb_window_t w : windows) {
        types.push_back(xcb_get_property(c, 0, w, type, XCB_ATOM_ATOM, 0, 64));
        states.push_back(xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 64));
    }
    const xcb_atom_t changeState = Atom(c, "WM_CHANGE_STATE");
    constexpr std::uint32_t kIconicState = 3;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const PropertyReply windowType(xcb_get_property_reply(c, types[i], nullptr), &std::free);
        const PropertyReply windowState(xcb_get_property_reply(c, states[i], nullptr), &std::free);
        // The desktop's own windows (panels, the desktop itself) and whatever no taskbar
        // lists stay, as they do for the window manager's own show-desktop.
        if (HoldsAtom(windowType, dock) || HoldsAtom(windowType, desktop) || HoldsAtom(windowState, skipTaskbar))
            continue;
        if (std::find(keep.begin(), keep.end(), windows[i]) == keep.end())
            SendToRoot(c, windows[i], changeState, kIconicState);
    }
    xcb_flush(c);
}

namespace {
bool g_serverLost = false;
}  // namespace

bool ServerLost()
{
    return g_serverLost;
}

void MarkServerLost()
{
    g_serverLost = true;
}

void WatchForServerLoss(void (*onLoss)())
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const int fd = xcb_get_file_descriptor(c);
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qGuiApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier, fd, onLoss] {
        // Readable with nothing to read is the server's end of the connection.
        char byte;
        const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            notifier->setEnabled(false);
            g_serverLost = true;
            onLoss();
        }
    });
}

void Flush()
{
    if (g_serverLost)
        return;
    if (xcb_connection_t* c = Connection())
        xcb_flush(c);
}

}  // namespace platform::x11
