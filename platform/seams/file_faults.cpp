// The disk faults that tests put under the binary file.
#include "platform/seams/seams.h"

namespace platform::seams {
namespace {
std::vector<FileFault>& Faults()
{
    static std::vector<FileFault> faults;
    return faults;
}
}  // namespace

void SetFileFaults(std::vector<FileFault> faults) { Faults() = std::move(faults); }

namespace detail {
const FileFault* FileFaultOf(const std::string& path)
{
    for (const FileFault& f : Faults())
        if (f.path == path)
            return &f;
    return nullptr;
}
}  // namespace detail

}  // namespace platform::seams
