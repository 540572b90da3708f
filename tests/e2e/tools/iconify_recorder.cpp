// A stand-in for a window manager in the end-to-end suite that manages nothing: it says
// that a window manager runs (_NET_SUPPORTING_WM_CHECK), lists every top-level window
// that is mapped in _NET_CLIENT_LIST, as a window manager does, and leaves each window's
// state as its program set it. It writes to the file named on its command line, one line
// each, flushed at once:
//   client <window>      a window now in the list
//   iconify <window>     a request to iconify the window (WM_CHANGE_STATE, IconicState)
// Windows are in decimal. It lives until killed.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool OverrideRedirect(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool result = !reply || reply->override_redirect;
    std::free(reply);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::FILE* log = std::fopen(argv[1], "w");
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!log || xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;
    const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST"), changeState = Atom(c, "WM_CHANGE_STATE");
    constexpr std::uint32_t kIconicState = 3;

    // The sign of a running window manager: a window of its own, named on the root.
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t supporting = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    for (xcb_window_t on : {root, check})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
    const std::uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, events);
    xcb_flush(c);

    std::vector<xcb_window_t> clients;
    auto publish = [&] {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, clientList, XCB_ATOM_WINDOW, 32,
                            std::uint32_t(clients.size()), clients.data());
        xcb_flush(c);
    };
    publish();
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        switch (event->response_type & 0x7F) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (map->event == root && !map->override_redirect && !OverrideRedirect(c, map->window) &&
                std::find(clients.begin(), clients.end(), map->window) == clients.end()) {
                clients.push_back(map->window);
                publish();
                std::fprintf(log, "client %u\n", map->window);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroy = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            clients.erase(std::remove(clients.begin(), clients.end(), destroy->window), clients.end());
            publish();
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == changeState && message->data.data32[0] == kIconicState)
                std::fprintf(log, "iconify %u\n", message->window);
            break;
        }
        default:
            break;
        }
        std::fflush(log);
        std::free(event);
    }
    return 0;
}
