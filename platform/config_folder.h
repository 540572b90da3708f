// The desktop's folder for the current user's settings, and whether a copy keeps its
// settings there rather than beside itself.
#pragma once
#include <string>

#include "platform/own_folder.h"

namespace platform {

// The folder of a program's settings in the desktop's per-user folder:
// $XDG_CONFIG_HOME/<program> when $XDG_CONFIG_HOME holds an absolute path, otherwise
// ~/.config/<program>. Walked as OwnFolder walks, so that no other user's link or
// folder decides where the settings go; a missing home folder is never made.
OwnFolder UserConfigFolder(const std::string& program, OwnFolder::Make make);

// Whether this copy was installed for its users: its install step leaves the file
// "installed" beside the program. Such a copy never writes into its own folder,
// whoever runs it.
bool InstalledCopy();

}  // namespace platform
