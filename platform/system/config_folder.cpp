#include "platform/config_folder.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/app.h"

namespace platform {

OwnFolder UserConfigFolder(const std::string& program, OwnFolder::Make make)
{
    // One folder is let go as soon as the next is open: the exit's save may come when
    // hardly a descriptor is left.
    OwnFolder folder;
    // A relative value means nothing to the desktop's own programs either, so it is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        folder = OwnFolder::Open(xdg, make);
    } else {
        const std::string home = HomeFolder();
        if (home.empty())
            return OwnFolder::Unusable("~/.config/" + program, "no home folder is known");
        folder = OwnFolder::Open(home, OwnFolder::Make::No);
        folder = folder.Below(".config", make);
    }
    return folder.Below(program, make);
}

bool InstalledCopy()
{
    struct stat st {};
    return stat((ProgramFolder() + "/installed").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
