// A stand-in for an XEmbed system tray in the end-to-end suite that gives the icons it
// takes in whatever size it is told, as a hostile or broken tray may: 4000 x 4000 pixels,
// say. It owns the screen's tray selection and says so (MANAGER), with the visual it asks
// its icons to use (_NET_SYSTEM_TRAY_VISUAL: the screen's own, or with --argb a 32-bit
// one with an alpha channel, as a tray on a compositing desktop offers), and takes every
// icon that asks to be docked (SYSTEM_TRAY_REQUEST_DOCK) into a window of its own, in the
// size it stands at and with its middle at the middle of the screen, and maps it.
// Usage: e2e-xembed-tray [--argb] SIZE
// On standard output: "ready" once it owns the selection, then "docked <window id>" for
// each icon it has taken in and mapped. On standard input, one command a line:
//   size N           gives every icon taken in the size N x N from now on
// It lives until its standard input ends.
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

// A TrueColor visual of 32 bits (with alpha) on the screen, or none.
xcb_visualid_t ArgbVisual(xcb_screen_t* screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        if (depths.data->depth != 32)
            continue;
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                return v.data->visual_id;
    }
    return 0;
}

struct Tray {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t manager = 0;
    xcb_visualid_t visual = 0;
    std::uint8_t depth = 0;
    xcb_colormap_t colormap = 0;
    bool argb = false;
    int size = 0;
    std::vector<std::pair<xcb_window_t, xcb_window_t>> icons;  // (holder, icon)

    // The icon's window in the size, its middle at the middle of the screen.
    void Resize(xcb_window_t holder, xcb_window_t icon) const
    {
        const std::int32_t place[] = {(screen->width_in_pixels - size) / 2, (screen->height_in_pixels - size) / 2,
                                      size, size};
        xcb_configure_window(c, holder,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             place);
        xcb_configure_window(c, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, place + 2);
    }

    // Takes the icon into a window of the tray's visual, in the tray's size.
    void Dock(xcb_window_t icon)
    {
        const xcb_window_t holder = xcb_generate_id(c);
        // A grey of its own, that the icon's clear corners show.
        const std::uint32_t values[] = {argb ? 0xff808080u : 0x808080u, 0, 1, colormap};
        xcb_create_window(c, depth, holder, screen->root, 0, 0, std::uint16_t(size), std::uint16_t(size), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP,
                          values);
        xcb_map_window(c, holder);
        xcb_reparent_window(c, icon, holder, 0, 0);
        Resize(holder, icon);
        xcb_map_window(c, icon);
        icons.emplace_back(holder, icon);
        // Whether the icon was taken in: the reparent fails where its window cannot live in
        // the holder (another depth with a background relative to its parent).
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, icon), nullptr);
        const bool taken = tree && tree->parent == holder;
        std::free(tree);
        std::printf(taken ? "docked %u\n" : "refused %u\n", icon);
        std::fflush(stdout);
    }

    void Command(const std::string& line)
    {
        if (line.rfind("size ", 0) == 0) {
            size = std::atoi(line.c_str() + 5);
            for (const auto& [holder, icon] : icons)
                Resize(holder, icon);
            xcb_flush(c);
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const bool argb = argc > 2 && std::strcmp(argv[1], "--argb") == 0;
    if (argc < 2)
        return 2;
    Tray tray;
    tray.size = std::atoi(argv[argc - 1]);
    int screenNumber = 0;
    tray.c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(tray.c))
        return 1;
    xcb_connection_t* c = tray.c;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&roots);
    tray.screen = roots.data;
    tray.argb = argb;
    tray.visual = argb ? ArgbVisual(tray.screen) : tray.screen->root_visual;
    if (!tray.visual)
        return 3;
    tray.depth = argb ? 32 : tray.screen->root_depth;
    tray.colormap = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, tray.colormap, tray.screen->root, tray.visual);

    tray.manager = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, tray.manager, tray.screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, tray.manager, Atom(c, "_NET_SYSTEM_TRAY_VISUAL"),
                        XCB_ATOM_VISUALID, 32, 1, &tray.visual);
    const xcb_atom_t selection = Atom(c, ("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber)).c_str());
    xcb_set_selection_owner(c, tray.manager, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t said{};
    said.response_type = XCB_CLIENT_MESSAGE;
    said.format = 32;
    said.window = tray.screen->root;
    said.type = Atom(c, "MANAGER");
    said.data.data32[0] = XCB_CURRENT_TIME;
    said.data.data32[1] = selection;
    said.data.data32[2] = tray.manager;
    xcb_send_event(c, 0, tray.screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&said));
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    const xcb_atom_t opcode = Atom(c, "_NET_SYSTEM_TRAY_OPCODE");
    std::string line;
    pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == opcode && message->data.data32[1] == 0)  // SYSTEM_TRAY_REQUEST_DOCK
                    tray.Dock(message->data.data32[2]);
            }
            std::free(event);
        }
        xcb_flush(c);
        if (xcb_connection_has_error(c) || poll(fds, 2, -1) < 0)
            return 1;
        if (fds[1].revents) {
            char ch = 0;
            if (read(STDIN_FILENO, &ch, 1) != 1)
                return 0;
            if (ch != '\n') {
                line += ch;
            } else {
                tray.Command(line);
                line.clear();
            }
        }
    }
}
