#include "platform/seams/seams.h"

namespace platform::seams {
namespace {
bool g_recorded = false;
}  // namespace

void RecordRepaints(bool on)
{
    g_recorded = on;
    Repaints().clear();
}

std::vector<ScreenRect>& Repaints()
{
    static std::vector<ScreenRect> repaints;
    return repaints;
}

namespace detail {
bool RepaintsRecorded() { return g_recorded; }
}  // namespace detail

}  // namespace platform::seams
