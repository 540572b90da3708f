#include "clock/beat_text.h"

#include "platform/datetime.h"

namespace tokibako {

std::string BeatTextAt(float secondsSinceMidnight)
{
    const double s = secondsSinceMidnight;
    // The beat day starts at 08:00 local time.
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

std::string BeatText()
{
    return BeatTextAt(platform::SecondsSinceMidnight(platform::Now()));
}

}  // namespace tokibako
