/*
 * Sends window manager and image requests straight over the X connection that Qt owns. Calls meant
 * for a window not yet mapped write properties on it, while requests about mapped windows go as
 * client messages to the root window, where the window manager listens. Several calls only queue
 * their request, so Flush() or later traffic has to carry it out. A lost-server flag is shared by
 * the notifier that sets it and the calls that refuse to run once it is set.
 */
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
#include <vector>

namespace platform::x11 {
namespace {

// Null before the application object exists and on platforms other than X11, which is what
// Available() reports. The connection stays Qt's, so nothing here may disconnect it.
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

// Blocks for a round trip on each call, as nothing is cached. The 0 tells the server to create an
// unknown name, so XCB_ATOM_NONE comes back only when the request fails. The reply is malloc'd by
// xcb and freed by the pointer.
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

// The event names the window it is about but is sent to the root, whose substructure events the
// window manager selects. It is only queued: the caller flushes.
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
    // The length counts 32-bit units, so up to 4096 atoms are read. Without the property the reply
    // has format 0, and the answer is false.
    auto cookie = xcb_get_property(c, 0, Root(c), Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 240 bytes are 60 atoms.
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
    // Replaces the whole list, so the caller has to pass every wanted state in one call. Once the
    // window is mapped the window manager keeps this property, and ChangeState is the way to alter
    // it.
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
    // 4 is move and 32 is close. Bit 1 must stay clear: it means "all functions", and would turn
    // the other bits into the ones to take away.
    constexpr std::uint32_t kMoveAndClose = 4 | 32;
    constexpr std::uint32_t kNoDecorations = 0;
    // The first word marks which fields count. Without its bit 2 the zero for decorations would be
    // ignored and the window manager would draw its usual frame.
    const std::uint32_t hints[5] = {kFunctionsAndDecorations, kMoveAndClose, kNoDecorations, 0, 0};
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, hints);
}

bool BeginMove(std::uint32_t window, int rootX, int rootY, int button)
{
    xcb_connection_t* c = Connection();
    // Checked before the pointer is let go, so that on false the caller still holds its grab.
    if (!c || ServerLost() || !Supported(c, Atom(c, "_NET_WM_MOVERESIZE")))
        return false;
    // The press gave us the pointer; the window manager can take it only once we let go.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    constexpr std::uint32_t kMove = 8;
    constexpr std::uint32_t kFromApplication = 1;
    // Built here and not through SendToRoot, because this message uses all five words: the button
    // sits in the fourth, where SendToRoot puts the source indication.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(c, "_NET_WM_MOVERESIZE");
    // A negative coordinate keeps its bits, -5 becoming 0xFFFFFFFB, which the receiver reads back
    // as signed.
    event.data.data32[0] = std::uint32_t(rootX);
    event.data.data32[1] = std::uint32_t(rootY);
    event.data.data32[2] = kMove;
    event.data.data32[3] = std::uint32_t(button);
    event.data.data32[4] = kFromApplication;
    xcb_send_event(c, 0, Root(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // Sent at once, since the drag is under way. The ungrab was queued first and so reaches the
    // server before the message.
    xcb_flush(c);
    return true;
}

void ChangeState(std::uint32_t window, State state, bool add)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    // The first word is the action, 1 to add and 0 to remove; the third stays 0, as only one state
    // changes.
    SendToRoot(c, window, Atom(c, "_NET_WM_STATE"), add ? 1 : 0, Atom(c, StateName(state)));
    xcb_flush(c);
}

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// A missing property or a failed request counts as not holding the atom, so a window that states
// no type is treated as an ordinary one by IconifyAllExcept.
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
        // Both replies are collected before any window is skipped, so none is left waiting inside
        // xcb.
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
// Nothing sets it back to false. It is a plain bool, so it is to be set and read on the window
// thread.
bool g_serverLost = false;
}  // namespace

bool ServerLost()
{
    return g_serverLost;
}

// Sets the flag only; the callback given to WatchForServerLoss is not run.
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
        // Peeking leaves the byte for Qt, which reads the same socket. EAGAIN means that Qt has
        // already taken the data, not that the server is gone.
        const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            // A closed socket stays readable, so the notifier would otherwise fire again and
            // again. The flag is set before the callback so that Flush, PutImage and BeginMove
            // already refuse when called from it.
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

namespace {

// Whether a window takes 32-bit 0xffRRGGBB pixels as they lie in this program's memory,
// asked of the server once per window: the answer holds for the window's life.
struct PutTarget {
    xcb_window_t window = 0;
    bool matches = false;
};

// A refusal is remembered too, so a window that does not match costs no more round trips.
bool TakesOurPixels(xcb_connection_t* c, xcb_window_t window)
{
    static std::vector<PutTarget> known;
    for (const PutTarget& t : known)
        if (t.window == window)
            return t.matches;
    PutTarget target{window, false};
    const xcb_setup_t* setup = xcb_get_setup(c);
    const std::uint16_t probe = 1;
    // The low byte of 1 comes first in memory only on a little-endian machine.
    const bool littleEndian = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
    const bool orderMatches = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == littleEndian;
    auto attributesCookie = xcb_get_window_attributes(c, window);
    auto geometryCookie = xcb_get_geometry(c, window);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr), &std::free);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, geometryCookie, nullptr), &std::free);
    // Only depth 24 passes; PutImage and Context rely on that.
    if (orderMatches && attributes && geometry && geometry->depth == 24) {
        bool bitsMatch = false;
        // A server may pack depth 24 into 24 bits a pixel, which would not fit rows of four bytes
        // a pixel.
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == 24)
                bitsMatch = f.data->bits_per_pixel == 32;
        bool visualMatches = false;
        // The window's own visual decides the colour order. In 0xff3366cc the red 0x33 lies under
        // mask 0xff0000; a visual with red and blue exchanged is refused.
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
    // Created on the first window and reused for the others, which X allows for windows of the
    // same root and depth.
    static xcb_gcontext_t gc = 0;
    if (!gc) {
        gc = xcb_generate_id(c);
        const std::uint32_t values[] = {0};
        xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, values);
    }
    return gc;
}

}  // namespace

bool PutImage(std::uint32_t window, int x, int y, int width, int height,
              const std::uint8_t* pixels, int stride)
{
    xcb_connection_t* c = g_serverLost ? nullptr : Connection();
    if (!c || width <= 0 || height <= 0 || !TakesOurPixels(c, window))
        return false;
    const std::size_t rowBytes = std::size_t(width) * 4;
    // The server's limit is in units of four bytes and includes the request header. With a limit
    // of 65535 units, 262116 bytes remain; at 1000 pixels a row takes 4000 bytes, so 65 rows fit
    // and an image of 150 rows goes as 65, 65 and 20.
    const std::size_t maxData = std::size_t(xcb_get_maximum_request_length(c)) * 4 - sizeof(xcb_put_image_request_t);
    const int rowsPerPut = int(std::min<std::size_t>(maxData / rowBytes, std::size_t(height)));
    // Not even one row fits into a request.
    if (rowsPerPut < 1)
        return false;
    const xcb_gcontext_t gc = Context(c, window);
    // Kept between calls to save allocations, which ties PutImage to one thread.
    static std::vector<std::uint8_t> rows;
    for (int top = 0; top < height; top += rowsPerPut) {
        const int count = std::min(rowsPerPut, height - top);
        const std::uint8_t* data = pixels + std::size_t(top) * std::size_t(stride);
        // The protocol expects rows without gaps. For a width of 100 and a stride of 448, 400
        // bytes of each row are copied and 48 skipped; when the two agree the caller's pixels are
        // used directly.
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

}  // namespace platform::x11
