// Internal: a kernel timer that wakes the window thread once per tick, watched by the
// event loop like any other file; the toolkit keeps no timer of its own for it.
#pragma once
#include <cstdint>
#include <functional>

class QSocketNotifier;

namespace platform {

class TickSource {
public:
    enum class Clock {
        Wall,       // on the multiples of the interval on the wall clock, to the nanosecond
        SinceStart  // every interval counted from the start
    };

    explicit TickSource(std::function<void()> tick);
    ~TickSource();
    TickSource(const TickSource&) = delete;
    TickSource& operator=(const TickSource&) = delete;

    // With firstAtOnce the first tick comes on the next pass of the event loop and the
    // ticks after it fall onto the marks; otherwise the first one is a whole step away
    // (the next mark of the wall clock, or one interval from now).
    void Start(int intervalMs, Clock clock, bool firstAtOnce);
    void Stop();

    // The next wall-clock mark after the given time, both in nanoseconds since the epoch.
    static std::int64_t NextMark(std::int64_t nowNs, std::int64_t intervalNs);

    // For a test that sets the wall clock: every running source on the wall clock is told as
    // the kernel tells it, at its next wake.
    static void TellClockSet();

private:
    void Wake();
    void Arm();

    std::function<void()> m_tick;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::int64_t m_intervalNs = 0;
    Clock m_clock = Clock::Wall;
    bool m_firstPending = false;
    bool m_waking = false;  // in the tick
    bool m_clockSet = false;  // a test set the clock: the next wake finds the timer cancelled
};

}  // namespace platform
