// The pixel tables of the clock window's pictures.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tokibako::pictures {

using Rows = std::vector<std::string>;
using Palette = std::vector<std::pair<char, platform::Colour>>;

// The two 16 x 16 tray faces: a black face in a white square, transparent around it.
const Rows& NormalFaceRows();  // smiling
const Rows& HiddenFaceRows();  // straight mouth
const Palette& FacePalette();

// The 32 x 8 strip of the four corner-button faces.
const Rows& ButtonStripRows();
const Palette& StripPalette();

}  // namespace tokibako::pictures
