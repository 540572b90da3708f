// The clock as tests set it: the wall clock moved, and the timers run up to a moment.
#include "platform/seams/seams.h"
#include "platform/system/tick_source.h"

namespace platform::seams {

void SetWallClock(std::int64_t offsetNs, ClockSetNotice notice)
{
    if (notice == ClockSetNotice::WhileArming) {
        detail::SetWallClockAtNextArming(offsetNs);
        return;
    }
    detail::SetWallClockOffsetNs(offsetNs);
    if (notice == ClockSetNotice::Told)
        TickSource::TellClockSet();
}

int RunTimersUntil(std::int64_t msSinceEpoch)
{
    return TickSource::RunUntil(msSinceEpoch * 1000000, [](std::int64_t ns) { SetInstant(ns / 1000000); });
}

}  // namespace platform::seams
