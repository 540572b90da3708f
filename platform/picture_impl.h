// Internal: what a picture holds for the toolkit.
#pragma once
#include <QIcon>
#include <QImage>

#include <cstdint>

#include "platform/picture.h"

namespace platform {

struct Picture::Impl {
    QImage image;  // ARGB, transparent where the rows say so
    QIcon icon;
    std::uint32_t handle = 0;
};

}  // namespace platform
