// Internal: what a picture holds for the toolkit.
#pragma once
#include <QIcon>
#include <QImage>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/picture.h"

namespace platform {

// The rows of a picture as an ARGB image; characters not in the palette are transparent.
QImage ImageFromRows(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette);

// A picture drawn for a size of size x size pixels: each pixel takes the picture's pixel
// under its centre, so the picture's pixels stay sharp blocks and transparent pixels stay
// transparent, where a viewer's smooth scaling would blur them.
QImage ImageAtSize(const QImage& picture, int size);

struct Picture::Impl {
    QImage image;  // ARGB, transparent where the rows say so
    QIcon icon;    // the picture alone, as a window's icon and an XEmbed tray show it
    QIcon drawn;   // the picture with its drawings for other sizes
    std::uint32_t handle = 0;
};

// The icon with the drawings of the picture that gave it for every size it was drawn for;
// an icon that no picture gave, as it is.
QIcon DrawingsOf(const QIcon& icon);

// The icons of the pictures drawn for other sizes too: those meant for a notification
// area. Each as a window shows it, the picture alone; DrawingsOf gives its drawings.
std::vector<QIcon> IconsDrawnForSizes();

}  // namespace platform
