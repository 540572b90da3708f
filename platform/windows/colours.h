// Internal: the colours the windows take from the desktop palette, and how well one
// colour reads on another.
#pragma once
#include <QColor>
#include <QPalette>

#include "platform/types.h"

namespace platform {

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white), as WCAG
// works it out from their relative luminance.
double Contrast(const QColor& a, const QColor& b);
// The contrast that text needs to read (WCAG's AA for ordinary text).
constexpr double kReadable = 4.5;

// The back colour of the windows' surfaces in a desktop palette.
Colour FaceColour(const QPalette& palette);

}  // namespace platform
