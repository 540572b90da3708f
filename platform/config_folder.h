// The desktop's folder for the current user's settings.
#pragma once
#include <string>

namespace platform {

// $XDG_CONFIG_HOME when it holds an absolute path, otherwise the home folder followed by
// "/.config"; no trailing separator. Empty when neither is known.
std::string UserConfigFolder();

}  // namespace platform
