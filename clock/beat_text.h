// Internet time: the day in 1000 beats of 86.4 seconds from midnight at UTC+1, one time
// for the whole world. The arithmetic counts from Japan's clock (UTC+9), on which the
// beat day starts at 08:00.
#pragma once
#include <cstdint>
#include <string>

namespace tokibako {

// "@ " and the beat with three digits, for seconds since midnight on Japan's clock.
std::string BeatTextAt(float secondsSinceMidnight);
// Seconds since midnight on Japan's clock now, wherever the machine's time zone is set.
float JapanSecondsNow();
// Milliseconds from a reading of Japan's clock until its beat text changes, rather early
// than late: the reading's float may reach the next beat a few milliseconds before it.
std::int64_t MsToNextBeat(float secondsSinceMidnight);

}  // namespace tokibako
