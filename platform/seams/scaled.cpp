// A surface's drawing at a scaled screen's resolution, as a test reads it.
#include <QImage>

#include "platform/draw/surface_impl.h"
#include "platform/seams/seams.h"

namespace platform::seams {

ScaledPicture ScaledPixels(platform::Surface& surface, double scale)
{
    const QImage& image = surface.impl().RasteriseAt(scale);
    ScaledPicture picture{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            picture.pixels.push_back(RGB(qRed(p), qGreen(p), qBlue(p)));
        }
    return picture;
}

}  // namespace platform::seams
