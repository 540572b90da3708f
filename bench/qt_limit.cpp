// The benchmark's Qt program at the toolkit's limit: what a clock face of the same size
// costs when the toolkit does the least it can for it. One 118 x 80 widget; a kernel timer
// on the wall clock's second, watched by a socket notifier; at each second two 6 x 9
// pieces (a digit of the time and one of the uptime) put straight onto the window.
// With --every-100ms: the same at every tenth of a second with one piece, the creature's step.
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <sys/timerfd.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kDigitWidth = 6, kDigitHeight = 9;

// A digit's cell, 32-bit pixels: ink on the back colour, another ink for every second.
std::vector<std::uint32_t> Digit(unsigned second)
{
    std::vector<std::uint32_t> pixels(kDigitWidth * kDigitHeight, 0xffd4d0c8);
    for (int y = 0; y < kDigitHeight; ++y)
        for (int x = 0; x < kDigitWidth; ++x)
            if ((x + y + second) % 3 == 0)
                pixels[std::size_t(y * kDigitWidth + x)] = 0xff000000;
    return pixels;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool tenth = argc > 1 && std::strcmp(argv[1], "--every-100ms") == 0;
    QApplication app(argc, argv);
    QWidget widget;
    widget.setFixedSize(118, 80);
    widget.setWindowTitle("qt-limit");
    widget.show();

    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return 1;
    const auto window = xcb_window_t(widget.winId());
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t noExposures[] = {0};
    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    const std::vector<std::uint32_t> digits[2] = {Digit(0), Digit(1)};

    const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const itimerspec every{{tenth ? 0 : 1, tenth ? 100000000 : 0}, {now.tv_sec + 1, 0}};
    timerfd_settime(fd, TFD_TIMER_ABSTIME, &every, nullptr);
    unsigned second = 0;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        std::uint64_t expiries = 0;
        if (read(fd, &expiries, sizeof expiries) != sizeof expiries)
            return;
        const std::vector<std::uint32_t>& digit = digits[++second % 2];
        const auto bytes = std::uint32_t(digit.size() * 4);
        const auto* data = reinterpret_cast<const std::uint8_t*>(digit.data());
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, kDigitWidth, kDigitHeight, 56, 13, 0, 24, bytes, data);
        if (!tenth)
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, kDigitWidth, kDigitHeight, 68, 63, 0, 24, bytes,
                          data);
        xcb_flush(c);
    });
    return app.exec();
}
