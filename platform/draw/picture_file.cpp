/*
 * Scales pictures to a square by picking single pixels, and saves rows of characters as a PNG file
 * of such a size.
 */
#include "platform/picture_file.h"

#include <QImage>
#include <QString>

#include "platform/draw/picture_impl.h"

namespace platform {

QImage ImageAtSize(const QImage& picture, int size)
{
    const QImage from = picture.convertToFormat(QImage::Format_ARGB32);
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        // The centre of row y in whole numbers: from 16 rows to 32, row 3 takes 7 * 16 / 64 = 1.
        const int fromY = (2 * y + 1) * from.height() / (2 * size);
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, from.pixel((2 * x + 1) * from.width() / (2 * size), fromY));
    }
    return image;
}

bool WritePng(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette,
              int size, const std::string& path)
{
    return ImageAtSize(ImageFromRows(rows, palette), size).save(QString::fromStdString(path), "PNG");
}

}  // namespace platform
