// The moves that a window's own frame hands to the window manager, as tests record them.
#include "platform/seams/seams.h"

namespace platform::seams {
namespace {

struct MoveState {
    bool recorded = false;
    std::vector<DesktopMove> moves;
};
MoveState& Moves()
{
    static MoveState s;
    return s;
}

}  // namespace

void RecordDesktopMoves(bool on)
{
    Moves().recorded = on;
    Moves().moves.clear();
}
std::vector<DesktopMove>& DesktopMoves() { return Moves().moves; }

namespace detail {
bool DesktopMovesRecorded() { return Moves().recorded; }
}  // namespace detail

}  // namespace platform::seams
