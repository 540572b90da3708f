#include "platform/windows/colours.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// How bright a colour looks, from 0 for black to 1 for white (the sRGB relative luminance).
double Luminance(const QColor& c)
{
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

// The button face of the toolkit's own light palette, the face every colour that the
// windows draw in was chosen for: black readouts and page texts, red and blue days, a
// white title that only just shows.
const QColor kLightFace(239, 239, 239);

}  // namespace

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The windows' faces take the desktop's button face, where the black that the programs
// print in reads on it. A dark or high-contrast palette's button face would swallow that
// black, and following such a palette with a light text colour too would not do either:
// the white title would then cover the readouts it runs across, and the blue Saturdays
// vanish on the dark face. There the face is the light one the colours were chosen for.
Colour FaceColour(const QPalette& palette)
{
    const QColor button = palette.color(QPalette::Active, QPalette::Button);
    const QColor face = Contrast(button, Qt::black) >= kReadable ? button : kLightFace;
    return RGB(face.red(), face.green(), face.blue());
}

}  // namespace platform
