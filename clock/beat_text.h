// Internet time: the day in 1000 beats of 86.4 seconds from midnight at UTC+1, one time
// for the whole world. The arithmetic counts from Japan's clock (UTC+9), on which the
// beat day starts at 08:00.
#pragma once
#include <string>

namespace tokibako {

// "@ " and the beat with three digits, for seconds since midnight on Japan's clock.
std::string BeatTextAt(float secondsSinceMidnight);
// The same for the current moment, wherever the machine's time zone is set.
std::string BeatText();

}  // namespace tokibako
