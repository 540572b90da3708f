/* The benchmark's bare xcb program: the least a clock face costs on X11 with no toolkit
 * at all. A 118 x 80 window, a kernel timer on the wall clock's second, and at each
 * second one 118 x 12 line put onto the window; it reads the server's events between. */
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <xcb/xcb.h>

enum { kWidth = 118, kHeight = 80, kLineHeight = 12 };

int main(void)
{
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {0xd4d0c8, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 8, "xcb-bare");
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t noExposures[] = {0};
    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    xcb_map_window(c, window);
    xcb_flush(c);

    /* Two looks of the line, one for even seconds and one for odd ones. */
    static uint32_t lines[2][kWidth * kLineHeight];
    for (int i = 0; i < kWidth * kLineHeight; ++i) {
        lines[0][i] = i % 7 == 0 ? 0 : 0xd4d0c8;
        lines[1][i] = i % 5 == 0 ? 0 : 0xd4d0c8;
    }

    const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const struct itimerspec everySecond = {{1, 0}, {now.tv_sec + 1, 0}};
    timerfd_settime(fd, TFD_TIMER_ABSTIME, &everySecond, NULL);
    unsigned second = 0;
    struct pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0)
            continue;
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(c)))
            free(event);
        if (xcb_connection_has_error(c))
            return 0;
        uint64_t expiries = 0;
        if (fds[1].revents & POLLIN && read(fd, &expiries, sizeof expiries) == sizeof expiries) {
            const uint32_t* line = lines[++second % 2];
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, kWidth, kLineHeight, 0, 10, 0, 24,
                          sizeof lines[0], (const uint8_t*)line);
            xcb_flush(c);
        }
    }
}
