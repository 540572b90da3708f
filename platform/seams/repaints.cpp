// The repaints of the windows' drawing that tests record, and what goes straight onto a window.
#include "platform/seams/seams.h"

namespace platform::seams {
namespace {
bool g_recorded = false;
bool g_putsRecorded = false;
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

void RecordPutsOntoWindow(bool on)
{
    g_putsRecorded = on;
    PutsOntoWindow().clear();
}

std::vector<ScreenRect>& PutsOntoWindow()
{
    static std::vector<ScreenRect> puts;
    return puts;
}

namespace detail {
bool RepaintsRecorded() { return g_recorded; }
bool PutsOntoWindowRecorded() { return g_putsRecorded; }
}  // namespace detail

}  // namespace platform::seams
