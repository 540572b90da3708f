#include "platform/picture_file.h"

#include <QImage>
#include <QString>

#include "platform/draw/picture_impl.h"

namespace platform {

bool WritePng(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette,
              int size, const std::string& path)
{
    const QImage from = ImageFromRows(rows, palette);
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        const int fromY = (2 * y + 1) * from.height() / (2 * size);
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, from.pixel((2 * x + 1) * from.width() / (2 * size), fromY));
    }
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace platform
