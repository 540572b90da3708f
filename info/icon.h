// The pixel tables of the program's two-colour icon, 32 x 32 and 16 x 16.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tokibako::icon {

// A clock face in a white box with rounded corners; transparent outside the box.
const std::vector<std::string>& ProgramIconRows();
// The same clock drawn anew for 16 x 16, where the 32 x 32 rows halved lose the circle's
// pixels and the corners' symmetry. Same palette.
const std::vector<std::string>& SmallProgramIconRows();
const std::vector<std::pair<char, platform::Colour>>& ProgramIconPalette();

}  // namespace tokibako::icon
