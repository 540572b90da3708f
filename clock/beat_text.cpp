#include "clock/beat_text.h"

#include <algorithm>

#include "platform/datetime.h"

namespace tokibako {

namespace {
// Seconds into the beat day, which starts at 08:00 on Japan's clock.
double BeatDaySeconds(float secondsSinceMidnight)
{
    const double s = secondsSinceMidnight;
    return s < 28800 ? s + 57600 : s - 28800;
}

// t / 86.4, truncated. Dividing by 864 after scaling by ten is exact where 86.4 is not:
// in binary, 20:00:00 would come out as 499.99999999999994 instead of beat 500.
int Beat(double t)
{
    return int(t * 10.0 / 864.0);
}
}  // namespace

// "@ " and the beat's three digits, leading zeros included: "@ 00" and the decimal up to
// beat 9, "@ 0" and the decimal up to beat 99.
std::string BeatTextAt(float secondsSinceMidnight)
{
    const int b = Beat(BeatDaySeconds(secondsSinceMidnight));
    std::string text = "@ 000";
    text[2] = char('0' + b / 100 % 10);
    text[3] = char('0' + b / 10 % 10);
    text[4] = char('0' + b % 10);
    return text;
}

// Japan's clock is read from the meridian's, not from the machine's zone: a machine set to
// another zone would otherwise show a beat hours off. In Japan both readings are the same,
// to the float.
float JapanSecondsNow()
{
    platform::DateTime japan = platform::UtcNow();
    japan.hour = (japan.hour + 9) % 24;
    return platform::SecondsSinceMidnight(japan);
}

std::int64_t MsToNextBeat(float secondsSinceMidnight)
{
    // A float of this size is within 4 ms of the time it was read at.
    constexpr std::int64_t kReadingSlack = 10;
    const double t = BeatDaySeconds(secondsSinceMidnight);
    const double next = (Beat(t) + 1) * 86.4;
    return std::max<std::int64_t>(0, std::int64_t((next - t) * 1000.0) - kReadingSlack);
}

}  // namespace tokibako
