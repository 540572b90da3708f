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

struct Picture::Impl {
    QImage image;  // ARGB, transparent where the rows say so
    QIcon icon;
    std::uint32_t handle = 0;
};

}  // namespace platform
