// Waiting while the program goes on: ticks draw, menus open and commands run meanwhile.
#include <cstdint>

#include "clock/form1.h"
#include "platform/app.h"
#include "platform/datetime.h"

namespace tokibako {

void Wait(std::int32_t milliseconds)
{
    const std::uint32_t start = platform::GetTickCount();
    // The unsigned difference stays right when the count changes sign or wraps.
    auto elapsed = [start](std::uint32_t now) { return std::int64_t(std::uint32_t(now - start)); };
    std::uint32_t now = start;
    while (elapsed(now) < milliseconds) {
        now = platform::GetTickCount();
        // Sleeps in the event loop until an event comes or the time is up, so that the
        // wait costs no CPU; every event that comes runs here.
        const std::int64_t left = milliseconds - elapsed(now);
        platform::DoEvents(left > 0 ? std::uint32_t(left) : 0);
    }
}

}  // namespace tokibako
