// A timer on the window thread. Ticks fall on multiples of the interval on the wall
// clock, so a one-second readout changes as the real second does.
#pragma once
#include <functional>
#include <memory>

namespace platform {

class Timer {
public:
    // When the ticks fall: on the marks of the wall clock, the first at once (on the next
    // pass of the event loop) and the next on the next mark; or every interval counted from
    // when the timer is enabled, the first one interval later.
    enum class Phase { OnTheClock, FromStart };

    Timer(int intervalMs, std::function<void()> tick, Phase phase = Phase::OnTheClock);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Interval() const;
    bool Enabled() const;
    void SetEnabled(bool enabled);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
