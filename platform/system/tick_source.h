// Internal: a kernel timer that wakes the window thread for a tick, watched by the event
// loop like any other file; the toolkit keeps no timer of its own for it.
//
// The ticks fall on marks: multiples of the interval on the wall clock, or steps of the
// interval from the start. A tick may say that nothing it draws changes for a while; the
// source then sleeps to the first mark at or after that and hands the marks it slept over
// (the ticks not woken for) to whoever must still do their other work. Whatever may change
// what the ticks draw ends such a sleep at once, so that the next mark ticks again.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>

class QSocketNotifier;

namespace platform {

class TickSource {
public:
    enum class Clock {
        Wall,       // on the multiples of the interval on the wall clock, to the nanosecond
        SinceStart  // every interval counted from the start
    };
    static constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

    TickSource(std::function<void()> tick, std::function<void(std::int64_t)> skipped = {});
    ~TickSource();
    TickSource(const TickSource&) = delete;
    TickSource& operator=(const TickSource&) = delete;

    void SetSkipped(std::function<void(std::int64_t count)> skipped) { m_skipped = std::move(skipped); }

    // With firstAtOnce the first tick comes on the next pass of the event loop and the
    // ticks after it fall onto the marks; otherwise the first one is a whole step away
    // (the next mark of the wall clock, or one interval from now).
    void Start(int intervalMs, Clock clock, bool firstAtOnce);
    void Stop();

    // From within a tick: nothing that the ticks draw changes within this many milliseconds
    // of this tick's mark (kForever: not until something else happens).
    void NothingChangesFor(std::int64_t milliseconds);

    // While held, the source does not wake at all (what it draws cannot be seen). Released,
    // it first ticks for the latest mark, when it has not, and then goes on as before.
    void Hold();
    void Release();

    // Something happened that may change what the ticks draw: the marks slept over up to
    // now are handed over, and the next mark ticks.
    void CatchUp();
    // The same for every running source.
    static void CatchUpAll();

    // The next wall-clock mark after the given time, both in nanoseconds since the epoch.
    static std::int64_t NextMark(std::int64_t nowNs, std::int64_t intervalNs);

    // For a test that sets the wall clock: every running source is told as the kernel tells
    // it, at its next wake.
    static void TellClockSet();
    // For a test whose clock stands still: every running source wakes at the marks it is
    // armed for, up to the given time on that clock (nanoseconds), the clock set to each.
    // Gives the number of ticks.
    static int RunUntil(std::int64_t ns, const std::function<void(std::int64_t)>& setClock);

private:
    std::int64_t ClockNs() const;
    // The latest mark at or before the time, and the first one at or after it.
    std::int64_t MarkAtOrBefore(std::int64_t ns) const;
    std::int64_t MarkAtOrAfter(std::int64_t ns) const;
    void Wake();
    // Ticks for the mark, after handing over the marks slept over before it.
    void TickFor(std::int64_t mark, std::int64_t sleptOver);
    void Arm();
    // A period above 0 has the kernel repeat the expiry that far apart.
    void ArmKernel(std::int64_t expiry, std::int64_t periodNs);
    // Whether the wall clock has moved away from the monotonic one by more than a tick since
    // the last tick: a set of it, whether or not the kernel told of it.
    bool ClockMovedSinceTick() const;
    bool ClockMovedSinceTick(std::int64_t wall, std::int64_t monotonic) const;
    // Wakes at once, as the kernel wakes a timer's reader when the clock is set.
    void WakeForClockSet();
    std::int64_t MarksBetween(std::int64_t after, std::int64_t before) const;

    std::function<void()> m_tick;
    std::function<void(std::int64_t)> m_skipped;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::int64_t m_intervalNs = 0;
    Clock m_clock = Clock::Wall;
    std::int64_t m_origin = 0;    // a mark of the SinceStart clock
    bool m_ticked = false;        // m_lastMark holds the mark of a tick
    std::int64_t m_lastMark = 0;  // the mark of the last tick, or the last mark handed over
    std::int64_t m_nextChange = 0;  // what the last tick said: the first instant that may change
    std::int64_t m_target = 0;      // the mark the next tick is for
    std::int64_t m_armedFor = 0;    // what the kernel timer is set for (a look at the zone may come first)
    std::int64_t m_armedPeriod = 0;          // how far apart the kernel repeats its expiry; 0 not
    std::int64_t m_kernelNext = kForever;    // the kernel's next expiry on the source's clock
    std::int64_t m_lastMono = 0;    // the monotonic clock at the last tick
    std::int64_t m_wallAhead = 0;   // the wall clock less the monotonic one at the last tick
    long m_utcOffset = 0;           // the local zone's offset as the last tick drew it
    bool m_utcOffsetKnown = false;
    bool m_held = false;
    bool m_waking = false;    // in the tick
    bool m_clockSet = false;  // a set of the clock was seen: the next wake finds the timer cancelled
    int m_ticks = 0;          // since the start, for a test
};

}  // namespace platform
