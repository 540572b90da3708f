/*
 * Talks to the X server over the toolkit's own xcb connection: it writes window properties, sends
 * requests to the window manager as client messages to the root window, puts pixels on windows and
 * reads placements and reserved strips. Connection() supplies the connection, null away from X11,
 * in which case the public functions that need it do nothing or return an empty or false answer.
 * SetInitialStates is for a window about to be mapped, ChangeState for one already mapped.
 * WindowWatch sits in the toolkit's event stream and keeps the last user time, the last press and
 * the cached strips current for their readers. The lost-server flag, once set, is not cleared, and
 * the functions that check it leave the connection alone.
 */
#include "platform/windows/x11.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <sys/socket.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::x11 {

// Asked for once: the connection stays the same for the program's life, and asking goes
// through the toolkit's interface look-up, dearer than the request it serves.
xcb_connection_t* Connection()
{
    // Keyed on the application object: a call made before it exists returns null without fixing
    // that answer, because the first call after its creation sees a different pointer and asks
    // again. Under a platform other than X11 the null is kept, so the look-up is not repeated
    // there either.
    static QGuiApplication* askedOf = nullptr;
    static xcb_connection_t* connection = nullptr;
    if (qGuiApp != askedOf) {
        askedOf = qGuiApp;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        connection = x11 ? x11->connection() : nullptr;
    }
    return connection;
}

// Costs a round trip on each call, as nothing is cached here. The second argument of the request,
// 0, makes the server create an atom it does not know yet, so NONE comes back only when the
// request itself fails. xcb hands replies over as malloc'ed memory, hence std::free as the
// deleter.
std::uint32_t Atom(xcb_connection_t* c, const char* name)
{
    auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

namespace {

// Takes the first screen of the server's setup. Messages, placement and strips all use this one
// root.
xcb_window_t Root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A state added to the enum needs its case here, since SetInitialStates, ChangeState and
// IconifyAllExcept reach the atom only through this name.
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

// A request to the window manager; d3 is the source of a state change (1: an ordinary
// application), which other requests leave zero.
void SendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                std::uint32_t d1 = 0, std::uint32_t d2 = 0, std::uint32_t d3 = 1)
{
    // Zeroed first, so that the fifth data word, which no parameter fills, goes out as 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // The window the request is about; the event itself is delivered to the root below.
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    // A window manager holds the substructure redirect on the root, so this mask is what brings
    // the message to it. Nothing is flushed here: callers flush once, after their last message.
    xcb_send_event(c, 0, Root(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// Whether the window manager lists the atom in _NET_SUPPORTED.
bool Supported(xcb_connection_t* c, xcb_atom_t atom)
{
    // Read afresh on each call, so a window manager replaced while the program runs is judged by
    // its own list. The limit of 4096 counts 32-bit units, that is atoms, not bytes.
    auto cookie = xcb_get_property(c, 0, Root(c), Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    // Without the property the reply has format 0, so a desktop with no such list supports
    // nothing.
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 240 bytes are 60 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

}  // namespace

// Tells only that the toolkit runs on X11. It stays true after the server is lost, so code that
// waits for a reply has to ask ServerLost() as well, as Window::Locate does.
bool Available()
{
    return Connection() != nullptr;
}

// Replaces the whole list, so all the wanted states must come in one call. It is meant for an
// unmapped window: once mapped, the property belongs to the window manager and changes go through
// ChangeState. No flush is needed, because the toolkit's map request follows on the same
// connection and requests keep their order.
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

// Writes the desktop number that the window manager reads as "all of them" when the window is
// mapped. Window::SetVisible calls it before the show, together with the Sticky state.
void SetOnAllDesktops(std::uint32_t window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32,
                        1, &kAllDesktops);
}

// Asks for a window without the window manager's decorations that can still be moved and closed
// through it, which suits a frame the program draws itself.
void SetOwnFrameMoveAndClose(std::uint32_t window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    // The Motif hints: flags, functions, decorations, input mode, status.
    constexpr std::uint32_t kFunctionsAndDecorations = 1 | 2;
    // The functions named here are the ones left to the user: move (4) and close (32), 36
    // together. Resize, minimise and maximise are thereby not offered.
    constexpr std::uint32_t kMoveAndClose = 4 | 32;
    constexpr std::uint32_t kNoDecorations = 0;
    // The first word says which of the others count: 1 | 2 = 3 makes functions and decorations
    // valid. Without the 2 the zero for decorations would be ignored and the window manager would
    // draw its frame; the last two words are not flagged, so their zeros mean nothing.
    const std::uint32_t hints[5] = {kFunctionsAndDecorations, kMoveAndClose, kNoDecorations, 0, 0};
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, hints);
}

// Must be set before the window is mapped, when window managers read it. They take the first type
// in the list that they know, so the order of the array matters and NORMAL is the fallback.
void SetUtilityType(std::uint32_t window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    // In order of preference; the override asks KDE for no decorations of its own.
    const xcb_atom_t types[3] = {Atom(c, "_NET_WM_WINDOW_TYPE_UTILITY"), Atom(c, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"),
                                 Atom(c, "_NET_WM_WINDOW_TYPE_NORMAL")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 3,
                        types);
}

// Format 8 with an explicit length: the text goes out without a terminating zero.
// Window::SetVisible skips the call for a design with an empty name.
void SetRole(std::uint32_t window, const std::string& role)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "WM_WINDOW_ROLE"), XCB_ATOM_STRING, 8,
                        std::uint32_t(role.size()), role.data());
}

// Hands a drag in progress to the window manager, which then moves the window itself until the
// button is released. The position is that of the pointer in root coordinates. False is returned
// before the pointer is let go, so the caller still has its grab and can carry on the drag itself;
// true means the request was sent, not that it was honoured.
bool BeginMove(std::uint32_t window, int rootX, int rootY, int button)
{
    xcb_connection_t* c = Connection();
    if (!c || ServerLost() || !Supported(c, Atom(c, "_NET_WM_MOVERESIZE")))
        return false;
    // The press gave us the pointer; the window manager can take it only once we let go.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    constexpr std::uint32_t kMove = 8;
    constexpr std::uint32_t kFromApplication = 1;
    // Built here and not by SendToRoot, because this message uses all five data words and
    // SendToRoot fills four.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(c, "_NET_WM_MOVERESIZE");
    // The cast keeps the bit pattern of a negative coordinate, which the receiver reads back as
    // signed.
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

// Asks the window manager to add or remove one state of a mapped window and leaves its other
// states alone. The change takes effect when the window manager acts on it, not on return.
void ChangeState(std::uint32_t window, State state, bool add)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    // 1 adds and 0 removes. The third data word, room for a second state, keeps its default 0, and
    // the fourth its default 1, the ordinary application.
    SendToRoot(c, window, Atom(c, "_NET_WM_STATE"), add ? 1 : 0, Atom(c, StateName(state)));
    xcb_flush(c);
}

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// A missing property, one of another type and a window that vanished before it could be asked all
// count as not holding the atom.
bool HoldsAtom(const PropertyReply& reply, xcb_atom_t atom)
{
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

}  // namespace

// Works from the window manager's client list, filters it by each window's type and state, and
// sends the rest a request to go iconic. Without a list nothing happens. The entries of keep are X
// window ids, compared as the list gives them.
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
    // The cookies are stored in the order of the windows, so types[i] and states[i] belong to
    // windows[i] in the loop that reads them.
    for (xcb_window_t w : windows) {
        types.push_back(xcb_get_property(c, 0, w, type, XCB_ATOM_ATOM, 0, 64));
        states.push_back(xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 64));
    }
    const xcb_atom_t changeState = Atom(c, "WM_CHANGE_STATE");
    constexpr std::uint32_t kIconicState = 3;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Both replies are fetched before any decision, so that the early continue below leaves no
        // answer queued unread in the connection.
        const PropertyReply windowType(xcb_get_property_reply(c, types[i], nullptr), &std::free);
        const PropertyReply windowState(xcb_get_property_reply(c, states[i], nullptr), &std::free);
        // The desktop's own windows (panels, the desktop itself) and whatever no taskbar
        // lists stay, as they do for the window manager's own show-desktop.
        if (HoldsAtom(windowType, dock) || HoldsAtom(windowType, desktop) || HoldsAtom(windowState, skipTaskbar))
            continue;
        if (std::find(keep.begin(), keep.end(), windows[i]) == keep.end())
            SendToRoot(c, windows[i], changeState, kIconicState);
    }
    // One flush sends the whole batch of requests.
    xcb_flush(c);
}

namespace {
// Goes from false to true only. It is set by the socket notifier below or through
// MarkServerLost().
bool g_serverLost = false;
}  // namespace

bool ServerLost()
{
    return g_serverLost;
}

// For a caller that learns of the loss some other way; unlike the notifier it runs no callback.
void MarkServerLost()
{
    g_serverLost = true;
}

// Watches the connection's socket beside the toolkit. The notifier is owned by the application
// object and calls onLoss once, from the event loop.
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
        // MSG_PEEK leaves the bytes for xcb, whose stream would otherwise lose one, and
        // MSG_DONTWAIT keeps the call from blocking. EAGAIN is the ordinary case of data that xcb
        // has read in the meantime, so it is no loss.
        const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            // A closed socket stays readable, so without this the notifier would fire again on
            // each turn of the loop. The flag is set before the callback, so that what onLoss
            // calls already sees it.
            notifier->setEnabled(false);
            g_serverLost = true;
            onLoss();
        }
    });
}

// Sends what is queued. PutImage leaves its requests in the queue, so its pixels need this call or
// a later flush by someone else on the connection.
void Flush()
{
    if (g_serverLost)
        return;
    if (xcb_connection_t* c = Connection())
        xcb_flush(c);
}

namespace {

// Whether a window takes 32-bit 0xffRRGGBB pixels as they lie in this program's memory,
// asked of the server once per window: the answer holds for the window's life.
struct PutTarget {
    xcb_window_t window = 0;
    bool matches = false;
};

// Pixels can go out unconverted only if the byte order, the depth, the size of a pixel and the
// colour masks all agree. A refusal is remembered too, so a window that does not match costs its
// round trips once and PutImage then returns false at once.
bool TakesOurPixels(xcb_connection_t* c, xcb_window_t window)
{
    static std::vector<PutTarget> known;
    for (const PutTarget& t : known)
        if (t.window == window)
            return t.matches;
    PutTarget target{window, false};
    const xcb_setup_t* setup = xcb_get_setup(c);
    const std::uint16_t probe = 1;
    // The first byte in memory of a 16-bit 1 is 1 on a little-endian machine and 0 on a big-endian
    // one.
    const bool littleEndian = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
    const bool orderMatches = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == littleEndian;
    auto attributesCookie = xcb_get_window_attributes(c, window);
    auto geometryCookie = xcb_get_geometry(c, window);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr), &std::free);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, geometryCookie, nullptr), &std::free);
    if (orderMatches && attributes && geometry && geometry->depth == 24) {
        bool bitsMatch = false;
        // Depth 24 counts the colour bits only; a server may still pack such pixels in three
        // bytes. Just the 32-bit layout matches this program's memory.
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == 24)
                bitsMatch = f.data->bits_per_pixel == 32;
        bool visualMatches = false;
        // The window's visual is looked up by its id over all screens and depths. The masks demand
        // red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, as in 0xffRRGGBB.
        for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == attributes->visual)
                        visualMatches = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                                        v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                                        v.data->blue_mask == 0xff;
        target.matches = bitsMatch && visualMatches;
    }
    known.push_back(target);
    return target.matches;
}

// One graphics context serves every window of the depth; it asks for no exposure events.
xcb_gcontext_t Context(xcb_connection_t* c, xcb_window_t window)
{
    static xcb_gcontext_t gc = 0;
    // Made with the first window that needs it. A context fits only drawables of the same root and
    // depth, so PutImage must have passed TakesOurPixels, which admits depth 24 alone, before it
    // asks for this one.
    if (!gc) {
        gc = xcb_generate_id(c);
        const std::uint32_t values[] = {0};
        xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, values);
    }
    return gc;
}

}  // namespace

// Copies a rectangle of pixels to the window at (x, y), cut into bands of rows where one request
// cannot hold it. False means nothing was sent and the caller has to draw some other way. stride
// is the distance in bytes between the starts of two rows.
bool PutImage(std::uint32_t window, int x, int y, int width, int height,
              const std::uint8_t* pixels, int stride)
{
    xcb_connection_t* c = g_serverLost ? nullptr : Connection();
    if (!c || width <= 0 || height <= 0 || !TakesOurPixels(c, window))
        return false;
    const std::size_t rowBytes = std::size_t(width) * 4;
    // The server's limit is in units of four bytes and includes the request's header. With a limit
    // of 65535 units, 262140 bytes less the 24 of the header leave 262116; a row 100 pixels wide
    // takes 400, so 655 rows fit and an image 1000 high goes out as 655 and 345.
    const std::size_t maxData = std::size_t(xcb_get_maximum_request_length(c)) * 4 - sizeof(xcb_put_image_request_t);
    const int rowsPerPut = int(std::min<std::size_t>(maxData / rowBytes, std::size_t(height)));
    // A single row wider than a request can hold; rows are not split.
    if (rowsPerPut < 1)
        return false;
    const xcb_gcontext_t gc = Context(c, window);
    // Kept between calls to reuse its memory. xcb has taken the data by the time xcb_put_image
    // returns, so the next band may overwrite it.
    static std::vector<std::uint8_t> rows;
    for (int top = 0; top < height; top += rowsPerPut) {
        const int count = std::min(rowsPerPut, height - top);
        const std::uint8_t* data = pixels + std::size_t(top) * std::size_t(stride);
        // The protocol expects the rows close together. At a width of 100 and a stride of 512, the
        // first 400 bytes of each row are gathered here; where the two sizes agree the source is
        // sent as it lies.
        if (std::size_t(stride) != rowBytes) {
            rows.resize(rowBytes * std::size_t(count));
            for (int r = 0; r < count; ++r)
                std::memcpy(rows.data() + rowBytes * std::size_t(r), data + std::size_t(r) * std::size_t(stride), rowBytes);
            data = rows.data();
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, std::uint16_t(width), std::uint16_t(count),
                      std::int16_t(x), std::int16_t(y + top), 0, 24, std::uint32_t(rowBytes * std::size_t(count)), data);
    }
    return true;
}

namespace {

// Server time of the latest press, release or key event, 0 until the first one;
// Window::Impl::ComeForward takes 0 as "no click to refer to".
std::uint32_t g_lastUserTime = 0;
std::optional<Press> g_lastPress;
// Empty means "ask again", which differs from a list with no strips in it: that one is a valid
// answer and is kept.
std::optional<std::vector<Reserved>> g_reserved;  // the strips as last read

// Looks at each X event before the toolkit does and takes notes from it. It consumes none: the
// filter returns false on every path, so the toolkit's own handling goes on as usual.
class WindowWatch : public QAbstractNativeEventFilter {
public:
    WindowWatch(xcb_connection_t* c, void (*onPlaced)(std::uint32_t, int, int))
        : m_onPlaced(onPlaced), m_root(Root(c)), m_clientList(Atom(c, "_NET_CLIENT_LIST")),
          m_workArea(Atom(c, "_NET_WORKAREA"))
    {
        // The server assigns an extension's opcode at run time, so it is asked for once here.
        // Without the extension m_input stays 0 and TakeInputTime returns at once.
        constexpr const char* kInput = "XInputExtension";
        auto cookie = xcb_query_extension(c, std::uint16_t(std::strlen(kInput)), kInput);
        std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
            xcb_query_extension_reply(c, cookie, nullptr), &std::free);
        if (reply && reply->present)
            m_input = reply->major_opcode;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of the type marks an event that another client sent with SendEvent; it is
        // masked off for the switch.
        const bool synthetic = (event->response_type & 0x80) != 0;
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS: {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
            // A press also counts as user activity, so it falls through to the time below.
            g_lastPress = Press{press->time, press->root_x, press->root_y};
            [[fallthrough]];
        }
        case XCB_BUTTON_RELEASE:
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            // Press, release and key events share their layout up to the time.
            g_lastUserTime = reinterpret_cast<const xcb_button_press_event_t*>(event)->time;
            break;
        case XCB_GE_GENERIC:
            TakeInputTime(reinterpret_cast<const std::uint8_t*>(event));
            break;
        case XCB_CONFIGURE_NOTIFY: {
            // The window manager's own word, in root coordinates. The toolkit drops it when
            // it names the place the window was already reported at, though a move asked
            // for since was refused: the window then stands elsewhere than the toolkit says.
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            // Only the sent kind carries root coordinates for a window inside a window manager's
            // frame; the server's own event gives the place within the parent. The second test
            // drops events that were reported through some other window.
            if (synthetic && configure->event == configure->window)
                m_onPlaced(configure->window, configure->x, configure->y);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            // A panel came or went, or the window manager has new work areas.
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // Just drops the cache; the strips are read again when ReservedStrips() is next
            // called, so a burst of changes costs nothing here.
            if (property->window == m_root && (property->atom == m_clientList || property->atom == m_workArea))
                g_reserved.reset();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // The toolkit takes the mouse and the keys through the X input extension, whose device
    // events are generic ones: the extension's opcode at byte 1, the event type at byte 8
    // and the server time at byte 12; the pointer's root coordinates, 16.16 fixed point,
    // at bytes 36 and 40, after the full sequence number that the X library puts at 32.
    void TakeInputTime(const std::uint8_t* event)
    {
        constexpr std::uint16_t kKeyPress = 2, kKeyRelease = 3, kButtonPress = 4, kButtonRelease = 5;
        if (!m_input || event[1] != m_input)
            return;
        const auto type = std::uint16_t(event[8] | event[9] << 8);
        if (type == kKeyPress || type == kKeyRelease || type == kButtonPress || type == kButtonRelease)
            std::memcpy(&g_lastUserTime, event + 12, sizeof g_lastUserTime);
        // Comes after the time has been stored, since the Press takes it from there. A coordinate
        // of 100.5 arrives as 6586368, and the shift by 16 gives 100.
        if (type == kButtonPress) {
            std::int32_t x = 0, y = 0;
            std::memcpy(&x, event + 36, sizeof x);
            std::memcpy(&y, event + 40, sizeof y);
            g_lastPress = Press{g_lastUserTime, x >> 16, y >> 16};  // the pixel that holds the point
        }
    }

    void (*m_onPlaced)(std::uint32_t, int, int);
    std::uint8_t m_input = 0;  // the input extension's major opcode; 0 without it
    xcb_window_t m_root;
    xcb_atom_t m_clientList, m_workArea;
};

}  // namespace

// Each window's constructor calls this, but only the first call with a connection installs the
// filter; the callback given then stays for good and later ones are ignored. Without a connection
// nothing is recorded, so a later call can still succeed.
void WatchWindows(void (*onPlaced)(std::uint32_t window, int x, int y))
{
    static WindowWatch* watch = nullptr;
    xcb_connection_t* c = Connection();
    if (watch || !c)
        return;
    watch = new WindowWatch(c, onPlaced);
    qGuiApp->installNativeEventFilter(watch);
}

std::uint32_t LastUserTime()
{
    return g_lastUserTime;
}

std::optional<Press> LastPress()
{
    return g_lastPress;
}

// Asks the server itself, at the price of waiting for it. The window's own origin is translated to
// the root, so the answer holds inside a window manager's frame as well. The result is in device
// pixels, and empty if the window is gone or the server lost.
std::optional<Area> Placement(std::uint32_t window)
{
    xcb_connection_t* c = g_serverLost ? nullptr : Connection();
    if (!c)
        return std::nullopt;
    // Both requests are sent before either reply is awaited, so the two share one wait.
    auto originCookie = xcb_translate_coordinates(c, window, Root(c), 0, 0);
    auto geometryCookie = xcb_get_geometry(c, window);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(c, originCookie, nullptr), &std::free);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, geometryCookie, nullptr), &std::free);
    if (!origin || !geometry)
        return std::nullopt;
    return Area{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

// Speaks as a pager, with the time of the user's click, which a window manager that guards the
// focus accepts where it would refuse an ordinary application. False means that nothing was sent.
bool ActivateForUser(std::uint32_t window, std::uint32_t time)
{
    xcb_connection_t* c = g_serverLost ? nullptr : Connection();
    const xcb_atom_t active = c ? Atom(c, "_NET_ACTIVE_WINDOW") : xcb_atom_t(XCB_ATOM_NONE);
    if (!c || !Supported(c, active))
        return false;
    constexpr std::uint32_t kFromPager = 2;
    constexpr std::uint32_t kNoActiveWindowOfOurs = 0;
    // The closing 0 replaces SendToRoot's default of 1, which has a meaning only in a state
    // change; here the source is the first word.
    SendToRoot(c, window, active, kFromPager, time, kNoActiveWindowOfOurs, 0);
    xcb_flush(c);
    return true;
}

namespace {

// The strips one window reserves: _NET_WM_STRUT_PARTIAL gives each strip's extent along its
// edge, the older _NET_WM_STRUT only its depth, the whole edge long.
void AddStrips(const PropertyReply& partial, const PropertyReply& plain, int rootWidth, int rootHeight,
               std::vector<Reserved>& strips)
{
    // The defaults make each strip as long as its edge, for the older property overwrites only the
    // four depths. On a root of 1920 by 1080, a plain 0, 0, 0, 40 keeps 0 and 1919 for the bottom
    // edge and becomes the strip at (0, 1040), 1920 wide and 40 high.
    std::uint32_t v[12] = {0, 0, 0, 0, 0, std::uint32_t(rootHeight - 1), 0, std::uint32_t(rootHeight - 1),
                           0, std::uint32_t(rootWidth - 1), 0, std::uint32_t(rootWidth - 1)};
    // The partial property is used only when complete: twelve values of four bytes are 48.
    // Anything shorter falls back to the plain one.
    const PropertyReply& reply = partial && partial->format == 32 &&
                                            xcb_get_property_value_length(partial.get()) >= 48 ? partial : plain;
    if (!reply || reply->format != 32)
        return;
    const int count = std::min(reply.get() == partial.get() ? 12 : 4, xcb_get_property_value_length(reply.get()) / 4);
    if (count < 4)
        return;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    std::copy(values, values + count, v);
    using Edge = Reserved::Edge;
    // Both ends belong to the strip, hence the 1: from 0 to 959 is 960 pixels. An end before its
    // start gives length 0 and not a negative size.
    auto span = [](std::uint32_t from, std::uint32_t to) { return to >= from ? int(to - from) + 1 : 0; };
    if (v[0] > 0)
        strips.push_back({Edge::Left, {0, int(v[4]), int(v[0]), span(v[4], v[5])}});
    if (v[1] > 0)
        strips.push_back({Edge::Right, {rootWidth - int(v[1]), int(v[6]), int(v[1]), span(v[6], v[7])}});
    if (v[2] > 0)
        strips.push_back({Edge::Top, {int(v[8]), 0, span(v[8], v[9]), int(v[2])}});
    if (v[3] > 0)
        strips.push_back({Edge::Bottom, {int(v[10]), rootHeight - int(v[3]), span(v[10], v[11]), int(v[3])}});
}

}  // namespace

// Collects the strips that panels and docks keep for themselves, in root coordinates. The first
// call after a change waits for the server; later ones copy the cache until WindowWatch drops it.
// An empty result may mean no strips or no server to ask.
std::vector<Reserved> ReservedStrips()
{
    if (g_reserved)
        return *g_reserved;
    xcb_connection_t* c = g_serverLost ? nullptr : Connection();
    if (!c)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto listCookie = xcb_get_property(c, 0, screen->root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096);
    PropertyReply list(xcb_get_property_reply(c, listCookie, nullptr), &std::free);
    std::vector<xcb_window_t> windows;
    // An empty list is treated like a missing one, so the search goes on among the root's children
    // and the result is not cached.
    const bool listed = list && list->format == 32 && xcb_get_property_value_length(list.get()) > 0;
    if (listed) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        windows.assign(ids, ids + xcb_get_property_value_length(list.get()) / 4);
    } else {
        // No window manager lists its windows: the docks are among the root's children.
        // Nothing tells when one comes or goes, so these strips are not kept: they are
        // read afresh each time, which only a drag and a start ask for.
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr), &std::free);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    const xcb_atom_t partialAtom = Atom(c, "_NET_WM_STRUT_PARTIAL"), plainAtom = Atom(c, "_NET_WM_STRUT");
    // Every question goes out before the first answer is read.
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    // The lengths of 12 and 4 are in 32-bit units and match the number of values AddStrips takes
    // from each property.
    for (xcb_window_t w : windows)
        cookies.emplace_back(xcb_get_property(c, 0, w, partialAtom, XCB_ATOM_CARDINAL, 0, 12),
                             xcb_get_property(c, 0, w, plainAtom, XCB_ATOM_CARDINAL, 0, 4));
    std::vector<Reserved> strips;
    // Both answers are fetched for each window although AddStrips uses one of them, so none stays
    // behind in the connection. A window that has gone in the meantime yields null replies and
    // adds no strip.
    for (const auto& [partialCookie, plainCookie] : cookies) {
        const PropertyReply partial(xcb_get_property_reply(c, partialCookie, nullptr), &std::free);
        const PropertyReply plain(xcb_get_property_reply(c, plainCookie, nullptr), &std::free);
        AddStrips(partial, plain, screen->width_in_pixels, screen->height_in_pixels, strips);
    }
    if (listed)
        g_reserved = strips;  // until the list or the work areas change
    return strips;
}

}  // namespace platform::x11
