// The folder of the program file, as the kernel names it.
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/app.h"
#include "platform/seams/seams.h"

namespace platform {

std::string ProgramFolder()
{
    if (const auto& folder = seams::detail::ProgramFolder())
        return *folder;
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string exe(path, std::size_t(n));
    const std::size_t slash = exe.rfind('/');
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

}  // namespace platform
