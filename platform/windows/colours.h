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
// The contrast that a caption's text needs to stand out from its bar (WCAG's AA for large
// text and for the parts of a window).
constexpr double kStandsOut = 3.0;

// The back colour of the windows' surfaces in a desktop palette.
Colour FaceColour(const QPalette& palette);

}  // namespace platform
