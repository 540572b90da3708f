#pragma once
#include <string>

namespace platform {

// A modal message box with one OK button; style 48 shows the warning icon, 0 none.
void MsgBox(const std::string& text, const std::string& title, int style);

}  // namespace platform
