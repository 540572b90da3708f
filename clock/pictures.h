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
// A tray face drawn for a panel's 22 or 24 pixels, where the 16 x 16 one enlarged would
// give some of its pixels one row or column and others two: its ring, eyes and mouth at
// twice their size, on the white square, with the transparent edge the size leaves.
Rows FaceForSize(const Rows& face, int size);

// The 32 x 8 strip of the four corner-button faces.
const Rows& ButtonStripRows();
const Palette& StripPalette();

}  // namespace tokibako::pictures
