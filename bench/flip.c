/* Measures when a readout's second changes on the screen, as a person sees it: polls a
 * rectangle of the root window and, each time its pixels change, prints how many
 * milliseconds past the whole second of the wall clock the change was first seen.
 *
 *   flip X Y WIDTH HEIGHT FLIPS
 *
 * The first change is only waited for (its second may have begun before the start). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <xcb/xcb.h>

static uint8_t* Grab(xcb_connection_t* c, xcb_window_t root, int x, int y, int w, int h, int* length)
{
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, (int16_t)x, (int16_t)y, (uint16_t)w, (uint16_t)h, ~0u),
        NULL);
    if (!image)
        return NULL;
    *length = xcb_get_image_data_length(image);
    uint8_t* copy = malloc((size_t)*length);
    memcpy(copy, xcb_get_image_data(image), (size_t)*length);
    free(image);
    return copy;
}

int main(int argc, char** argv)
{
    if (argc < 6) {
        fprintf(stderr, "usage: %s X Y WIDTH HEIGHT FLIPS\n", argv[0]);
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    const int flips = atoi(argv[5]);
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "flip: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    int length = 0, seen = -1;
    uint8_t* last = Grab(c, root, x, y, w, h, &length);
    if (!last)
        return 1;
    const struct timespec pause = {0, 100 * 1000};
    while (seen < flips) {
        int n = 0;
        uint8_t* now = Grab(c, root, x, y, w, h, &n);
        struct timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        if (!now)
            return 1;
        if (n != length || memcmp(now, last, (size_t)n) != 0) {
            if (seen >= 0) {
                printf("%.3f\n", t.tv_nsec / 1e6);
                fflush(stdout);
            }
            ++seen;
        }
        free(last);
        last = now;
        nanosleep(&pause, NULL);
    }
    free(last);
    xcb_disconnect(c);
    return 0;
}
