// A stand-in for a window manager in the end-to-end suite that is not done with a window
// as soon as it has taken it in, as xfwm4 is not: it maps each window asked for, marks it
// (WM_STATE NormalState) and lists it (_NET_CLIENT_LIST), and finishes with it only while
// handling the next event of another's that reaches it. A window destroyed in between makes that
// finishing fail, and the manager ends with status 1, as xfwm4 now and then ends with an X
// error. A window unmapped by its program is withdrawn (WM_STATE WithdrawnState) and leaves
// the list, as does a window destroyed.
//   --ahead   it lists each window as soon as its program asks to map it, and takes
//             none in: its list names windows that it has not taken in, as a list that
//             has not caught up names the ids of windows gone, which the server gives
//             out again
// It lives until killed.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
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

void SetState(xcb_connection_t* c, xcb_window_t window, xcb_atom_t wmState, std::uint32_t state)
{
    const std::uint32_t value[2] = {state, XCB_NONE};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool ahead = argc == 2 && std::strcmp(argv[1], "--ahead") == 0;
    if (argc > 2 || (argc == 2 && !ahead))
        return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST"), wmState = Atom(c, "WM_STATE");
    constexpr std::uint32_t kWithdrawn = 0, kNormal = 1;

    // The sign of a running window manager: a window of its own, named on the root.
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t supporting = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    for (xcb_window_t on : {root, check})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
    const std::uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, events))) {
        std::free(error);
        return 1;  // another window manager runs
    }

    std::vector<xcb_window_t> clients;
    auto publish = [&] {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, clientList, XCB_ATOM_WINDOW, 32,
                            std::uint32_t(clients.size()), clients.data());
    };
    auto drop = [&](xcb_window_t window) {
        const auto it = std::find(clients.begin(), clients.end(), window);
        if (it == clients.end())
            return;
        clients.erase(it);
        publish();
    };
    publish();
    xcb_flush(c);
    xcb_window_t unfinished = XCB_NONE;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const int type = event->response_type & 0x7F;
        // The news of its own mapping is no event of another's.
        if (unfinished != XCB_NONE && type != XCB_MAP_NOTIFY) {
            // The rest of taking it in: its place, asked of the server.
            xcb_generic_error_t* error = nullptr;
            std::free(xcb_get_geometry_reply(c, xcb_get_geometry(c, unfinished), &error));
            if (error)
                return 1;
            unfinished = XCB_NONE;
        }
        switch (type) {
        case XCB_MAP_REQUEST: {
            const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
            clients.push_back(window);
            publish();
            if (ahead)
                break;
            xcb_map_window(c, window);
            SetState(c, window, wmState, kNormal);
            unfinished = window;
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
            const std::uint32_t values[] = {std::uint32_t(request->x), std::uint32_t(request->y), request->width,
                                            request->height};
            xcb_configure_window(c, request->window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
            if (std::find(clients.begin(), clients.end(), unmap->window) != clients.end())
                SetState(c, unmap->window, wmState, kWithdrawn);
            drop(unmap->window);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            drop(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
        xcb_flush(c);
        std::free(event);
    }
    return 0;
}
