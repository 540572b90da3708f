// Plain values that the programs and the platform layer exchange.
#pragma once
#include <cstdint>

namespace platform {

// Window and drawing coordinates are twips; a pixel is 15 of them.
constexpr int kTwipsPerPixel = 15;

// A 24-bit colour: red + 256 x green + 65536 x blue.
using Colour = std::uint32_t;
constexpr Colour RGB(int red, int green, int blue)
{
    return Colour(red) | Colour(green) << 8 | Colour(blue) << 16;
}
constexpr int RedOf(Colour c) { return int(c & 0xFF); }
constexpr int GreenOf(Colour c) { return int(c >> 8 & 0xFF); }
constexpr int BlueOf(Colour c) { return int(c >> 16 & 0xFF); }
constexpr Colour kBlack = RGB(0, 0, 0);
constexpr Colour kWhite = RGB(255, 255, 255);

// Mouse buttons as the window events report them.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

// Message box styles.
constexpr int kMsgBoxPlain = 0;
constexpr int kMsgBoxExclamation = 48;

}  // namespace platform
