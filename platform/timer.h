// A timer on the window thread. Ticks fall on multiples of the interval on the wall
// clock, so a one-second readout changes within a few milliseconds of the real second.
#pragma once
#include <functional>
#include <memory>

namespace platform {

class Timer {
public:
    Timer(int intervalMs, std::function<void()> tick);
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
