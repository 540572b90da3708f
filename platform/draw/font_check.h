// Whether the Japanese fonts the windows ask for are installed at all.
#pragma once
#include <string>
#include <vector>

namespace platform {

// The font families the system offers.
std::vector<std::string> InstalledFontFamilies();

// The one line to print when none of the Japanese families the windows ask for is among
// the installed ones, naming the package to install; empty when one of them is there.
std::string MissingJapaneseFontLine(const std::vector<std::string>& installedFamilies);

// Prints that line on standard error at startup. Without these fonts the program still
// runs, but its menus and labels come out as empty boxes.
void WarnIfNoJapaneseFont();

}  // namespace platform
