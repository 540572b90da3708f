// A timer on the window thread. Ticks fall on multiples of the interval on the wall
// clock, so a one-second readout changes as the real second does.
//
// Ticks that would change nothing need not be woken for: a tick may say for how long
// nothing it draws changes, and the timer sleeps to the first mark at or after that. What
// may change the drawing before then (an event of the program, its window shown or
// uncovered, another time zone, the clock set) has the next mark tick again. The ticks
// slept over still count: their number is handed, in one call before whatever comes next,
// to the timer's skipped handler, which does what they would have done besides drawing.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

namespace platform {

class Window;

class Timer {
public:
    // When the ticks fall: on the marks of the wall clock, the first at once (on the next
    // pass of the event loop) and the next on the next mark; or every interval counted from
    // when the timer is enabled, the first one interval later.
    enum class Phase { OnTheClock, FromStart };
    static constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

    Timer(int intervalMs, std::function<void()> tick, Phase phase = Phase::OnTheClock);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Interval() const;
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // From within a tick: nothing it draws changes within this many milliseconds of the
    // tick's mark (kForever: not by itself). Not said, the next mark ticks.
    void NothingChangesFor(std::int64_t milliseconds);
    // What the ticks slept over would have done besides drawing, given their number.
    void SetSkipped(std::function<void(std::int64_t count)> skipped);
    // The timer draws on the window: while the window is hidden it does not wake at all;
    // as the window is shown again it first ticks for the latest mark, so that the window
    // shows its current drawing, and then goes on as before.
    void DrawsOn(Window& window);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
