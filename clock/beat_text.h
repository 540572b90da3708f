// Internet time: the day in 1000 beats of 86.4 seconds from midnight at UTC+1,
// with local time taken as Japan Standard Time (UTC+9).
#pragma once
#include <string>

namespace tokibako {

// "@ " and the beat with three digits, for seconds since local midnight.
std::string BeatTextAt(float secondsSinceMidnight);
// The same for the current moment.
std::string BeatText();

}  // namespace tokibako
