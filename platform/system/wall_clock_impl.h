// Internal: the wall clock that every reading of the layer and its timers share, so that
// a test that sets the clock moves both.
#pragma once
#include <cstdint>

namespace platform {

constexpr std::int64_t kNsPerSecond = 1000000000;

// Nanoseconds since the epoch on the wall clock.
std::int64_t WallClockNs();
// Nanoseconds on a clock that is never set (a test's clock that stands still moves it too).
std::int64_t MonotonicNs();
// Seconds east of UTC of the local time now, with the zone looked at afresh.
long LocalUtcOffset();

}  // namespace platform
