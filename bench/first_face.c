/* Starts a program and reports how long it takes until its face is on the screen:
 * a rectangle of the root window holds black, white and some third colour (the back
 * colour of a drawn face) all at once. The bare desktop, an unpainted window and a
 * face not yet drawn each lack one of them.
 *
 *   first_face X Y WIDTH HEIGHT TIMEOUT_MS PROGRAM [ARGS...]
 *
 * Prints the milliseconds from the start to the first such picture, then ends the
 * program with SIGTERM and waits for it. Exit status 1 when the face did not come. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <xcb/xcb.h>

static double NowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

/* Whether the rectangle shows a drawn face; pixels are 32-bit 0x00RRGGBB. */
static int FaceDrawn(xcb_connection_t* c, xcb_window_t root, int x, int y, int w, int h)
{
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, (int16_t)x, (int16_t)y, (uint16_t)w, (uint16_t)h, ~0u),
        NULL);
    if (!image)
        return 0;
    const uint32_t* pixels = (const uint32_t*)xcb_get_image_data(image);
    const int count = xcb_get_image_data_length(image) / 4;
    int black = 0, white = 0, other = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t p = pixels[i] & 0xFFFFFF;
        if (p == 0)
            black = 1;
        else if (p == 0xFFFFFF)
            white = 1;
        else
            other = 1;
    }
    free(image);
    return black && white && other;
}

int main(int argc, char** argv)
{
    if (argc < 7) {
        fprintf(stderr, "usage: %s X Y WIDTH HEIGHT TIMEOUT_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    const double timeout = atof(argv[5]);
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "first_face: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (FaceDrawn(c, root, x, y, w, h)) {
        fprintf(stderr, "first_face: the rectangle already shows a face\n");
        return 2;
    }

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[6], argv + 6);
        _exit(127);
    }
    int found = 0;
    double elapsed = 0;
    const struct timespec pause = {0, 2 * 1000 * 1000};
    while ((elapsed = NowMs() - start) < timeout) {
        if (FaceDrawn(c, root, x, y, w, h)) {
            found = 1;
            break;
        }
        if (waitpid(child, NULL, WNOHANG) == child) {
            fprintf(stderr, "first_face: the program ended before its face showed\n");
            return 1;
        }
        nanosleep(&pause, NULL);
    }
    if (found)
        printf("%.1f\n", elapsed);
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    xcb_disconnect(c);
    return found ? 0 : 1;
}
