#include "clock/beat_text.h"

#include "platform/datetime.h"

namespace tokibako {

std::string BeatTextAt(float secondsSinceMidnight)
{
    const double s = secondsSinceMidnight;
    // The beat day starts at 08:00 on Japan's clock.
    const double t = s < 28800 ? s + 57600 : s - 28800;
    // t / 86.4, truncated. Dividing by 864 after scaling by ten is exact where 86.4 is
    // not: in binary, 20:00:00 would come out as 499.99999999999994 instead of beat 500.
    const int b = int(t * 10.0 / 864.0);
    if (b <= 9)
        return "@ 00" + platform::Decimal(b);
    if (b <= 99)
        return "@ 0" + platform::Decimal(b);
    return "@ " + platform::Decimal(b);
}

// Japan's clock is read from the meridian's, not from the machine's zone: a machine set to
// another zone would otherwise show a beat hours off. In Japan both readings are the same,
// to the float.
std::string BeatText()
{
    platform::DateTime japan = platform::UtcNow();
    japan.hour = (japan.hour + 9) % 24;
    return BeatTextAt(platform::SecondsSinceMidnight(japan));
}

}  // namespace tokibako
