// Pictures written out as image files, for the desktop's icon themes.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace platform {

// Writes the picture given as rows (as a Picture takes them) as a PNG of size x size
// pixels, scaled nearest-neighbour: each pixel of the file takes the picture's pixel under
// its centre, so the picture's pixels stay sharp blocks and transparent pixels stay
// transparent. Needs no running toolkit. Returns whether the file was written.
bool WritePng(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette,
              int size, const std::string& path);

}  // namespace platform
