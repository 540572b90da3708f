// The steps of a save that tests record: its syncs and renames, in order.
#include "platform/seams/seams.h"

namespace platform::seams {
namespace {
bool g_recorded = false;
}  // namespace

void RecordFileSteps(bool on)
{
    g_recorded = on;
    FileSteps().clear();
}

std::vector<std::string>& FileSteps()
{
    static std::vector<std::string> steps;
    return steps;
}

namespace detail {
bool FileStepsRecorded() { return g_recorded; }
}  // namespace detail

}  // namespace platform::seams
