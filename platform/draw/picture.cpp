// Pictures: bitmaps from rows of characters, each with its icon and handle.
#include "platform/picture.h"

#include <QPixmap>

#include <algorithm>
#include <vector>

#include "platform/draw/picture_impl.h"

namespace platform {
namespace {

// Pictures in the order they were made, shared by the look-ups by handle and by icon. A destroyed
// picture leaves a null in its place, so the others keep their index and no handle is given twice.
std::vector<const Picture*>& Registry()
{
    static std::vector<const Picture*> pictures;
    return pictures;
}

}  // namespace

QImage ImageFromRows(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette)
{
    const int h = int(rows.size());
    // The first row sets the width: longer rows are cut and shorter ones end in transparent
    // pixels. Without rows the image is one transparent pixel, as a QImage of no size would be
    // null.
    const int w = h ? int(rows[0].size()) : 0;
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w && x < int(rows[y].size()); ++x)
            for (const auto& [ch, colour] : palette)
                if (rows[y][x] == ch)
                    image.setPixel(x, y, qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)));
    return image;
}

Picture::Picture(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette)
    : Picture(rows, palette, {})
{
}

Picture::Picture(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette,
                 const std::vector<std::vector<std::string>>& otherSizes)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->image = ImageFromRows(rows, palette);
    m_impl->icon = QIcon(QPixmap::fromImage(m_impl->image));
    // A copy shares its data until addPixmap changes it, so icon keeps its single size and its
    // cache key while drawn gains the others.
    m_impl->drawn = m_impl->icon;
    for (const std::vector<std::string>& drawing : otherSizes)
        m_impl->drawn.addPixmap(QPixmap::fromImage(ImageFromRows(drawing, palette)));
    Registry().push_back(this);
    // Taken after the push: the first picture, at index 0, gets 1 + 0x100 = 0x101, which is why
    // look-ups subtract 0x101.
    m_impl->handle = std::uint32_t(Registry().size()) + 0x100;
}

Picture::~Picture()
{
    Registry()[m_impl->handle - 0x101] = nullptr;
}

int Picture::WidthPixels() const { return m_impl->image.width(); }
int Picture::HeightPixels() const { return m_impl->image.height(); }
bool Picture::TransparentAt(int x, int y) const { return qAlpha(m_impl->image.pixel(x, y)) == 0; }

// A transparent pixel comes back as black; TransparentAt tells the two apart.
Colour Picture::PixelAt(int x, int y) const
{
    const QRgb p = m_impl->image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

std::uint32_t Picture::Handle() const { return m_impl->handle; }

QIcon DrawingsOf(const QIcon& icon)
{
    // Copies of a QIcon share its cache key, so a copy of a picture's icon is recognised too.
    for (const Picture* picture : Registry())
        if (picture && picture->impl().icon.cacheKey() == icon.cacheKey())
            return picture->impl().drawn;
    return icon;
}

std::vector<QIcon> IconsDrawnForSizes()
{
    std::vector<QIcon> icons;
    for (const Picture* picture : Registry())
        if (picture && picture->impl().drawn.availableSizes().size() > 1)
            icons.push_back(picture->impl().icon);
    return icons;
}

const Picture* PictureFromHandle(std::uint32_t handle)
{
    auto& pictures = Registry();
    // The first test keeps the unsigned subtraction from wrapping round. The handle of a destroyed
    // picture gives null, like an unknown one.
    return handle > 0x100 && handle - 0x101 < pictures.size() ? pictures[handle - 0x101] : nullptr;
}

}  // namespace platform
