// The tool-frame seams: the frame's parts and pixels, and the mouse on any point of a window.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include "platform/seams/seams.h"
#include "platform/seams/mouse_impl.h"
#include "platform/windows/tool_frame.h"
#include "platform/window.h"
#include "platform/windows/window_impl.h"

namespace platform::seams {
namespace {

PixelRect FromQt(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

Colour FromQt(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace

std::optional<ToolFrameParts> ToolFrameOf(platform::Window& window)
{
    // The cast tells the two kinds of window apart: one whose top widget is no ToolFrame has no
    // parts to report.
    const auto* frame = dynamic_cast<const ToolFrame*>(window.impl().top.get());
    if (!frame)
        return std::nullopt;
    const ToolFrameLayout& l = frame->layout();
    ToolFrameParts parts;
    parts.outer = {0, 0, l.outer.width(), l.outer.height()};
    parts.caption = FromQt(l.caption);
    parts.text = FromQt(l.text);
    parts.closeBox = FromQt(l.closeBox);
    parts.client = FromQt(l.client);
    parts.active = frame->ShownActive();
    // Both sets of colours are reported whatever the window's state, so a caller can use
    // parts.active to pick the set to expect.
    const CaptionColours active = CaptionColoursOf(frame->palette(), true);
    const CaptionColours inactive = CaptionColoursOf(frame->palette(), false);
    parts.activeBack = FromQt(active.back);
    parts.activeText = FromQt(active.text);
    parts.inactiveBack = FromQt(inactive.back);
    parts.inactiveText = FromQt(inactive.text);
    return parts;
}

std::vector<Colour> WindowPixels(platform::Window& window)
{
    // Grabbing the top widget paints its children too, so frame and client area come out in one
    // image. The pixel at x, y ends up at index y * width + x: in an image 200 wide, x 3 and y 2
    // is entry 403.
    const QImage image = window.impl().top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<Colour> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(FromQt(QColor(image.pixel(x, y))));
    return pixels;
}

void SendWindowMouse(platform::Window& window, MouseAction action, int button, int x, int y)
{
    QWidget* top = window.impl().top.get();
    const QPoint at(x, y);
    // The point is in pixels of the top widget already, so no twips are converted. A widget at
    // 100, 50 given the point 7, 4 reports 107, 54 on the screen.
    DeliverMouse(top, at, top->pos() + at, action, button);
}

}  // namespace platform::seams
