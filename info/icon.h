// The pixel table of the program's 32 x 32 two-colour icon.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tokibako::icon {

// A clock face in a white box with rounded corners; transparent outside the box.
const std::vector<std::string>& ProgramIconRows();
const std::vector<std::pair<char, platform::Colour>>& ProgramIconPalette();

}  // namespace tokibako::icon
