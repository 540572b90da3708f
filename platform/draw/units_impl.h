// Internal: twips as the toolkit's pixels, and the toolkit's mouse as the windows report it.
#pragma once
#include <Qt>

#include <cmath>

#include "platform/types.h"

namespace platform {

// Twips become pixels by rounding to nearest, ties to even.
inline int Px(float twips)
{
    return int(std::nearbyint(twips / float(kTwipsPerPixel)));
}

inline int ButtonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    case Qt::MiddleButton: return kMiddleButton;
    default: return 0;
    }
}

inline int ButtonState(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? kLeftButton : 0) | (b & Qt::RightButton ? kRightButton : 0) |
           (b & Qt::MiddleButton ? kMiddleButton : 0);
}

inline int ShiftState(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace platform
