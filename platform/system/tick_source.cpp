#include "platform/system/tick_source.h"
#include "platform/system/wall_clock_impl.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/seams/seams.h"

namespace platform {
namespace {

constexpr std::int64_t kNsPerMs = 1000000;

timespec Duration(std::int64_t ns)
{
    return timespec{time_t(ns / kNsPerSecond), long(ns % kNsPerSecond)};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

// The sources that are running, for what may change any of their drawings.
std::vector<TickSource*>& RunningSources()
{
    static std::vector<TickSource*> sources;
    return sources;
}

// A test's clock stands still: its timers are woken by the test, not by the kernel.
bool TestClock()
{
    return seams::detail::Instant().has_value();
}

}  // namespace

TickSource::TickSource(std::function<void()> tick, std::function<void(std::int64_t)> skipped)
    : m_tick(std::move(tick)), m_skipped(std::move(skipped))
{
}

TickSource::~TickSource() { Stop(); }

std::int64_t TickSource::NextMark(std::int64_t nowNs, std::int64_t intervalNs)
{
    if (intervalNs <= 0)
        return nowNs;
    // Floor division, so that a time before the epoch still finds the mark after it.
    return (FloorDiv(nowNs, intervalNs) + 1) * intervalNs;
}

std::int64_t TickSource::ClockNs() const
{
    return m_clock == Clock::Wall ? WallClockNs() : MonotonicNs();
}

std::int64_t TickSource::MarkAtOrBefore(std::int64_t ns) const
{
    return m_origin + FloorDiv(ns - m_origin, m_intervalNs) * m_intervalNs;
}

std::int64_t TickSource::MarkAtOrAfter(std::int64_t ns) const
{
    const std::int64_t before = MarkAtOrBefore(ns);
    if (before == ns)
        return ns;
    // Past the last mark there is none: a tick that said nothing changes any more (kForever)
    // must not wrap round to a mark long gone, which would tick again at once, for ever.
    return before > kForever - m_intervalNs ? kForever : before + m_intervalNs;
}

std::int64_t TickSource::MarksBetween(std::int64_t after, std::int64_t before) const
{
    return before > after ? (before - after) / m_intervalNs - 1 : 0;
}

void TickSource::Start(int intervalMs, Clock clock, bool firstAtOnce)
{
    Stop();
    m_intervalNs = std::int64_t(intervalMs > 0 ? intervalMs : 1) * kNsPerMs;
    m_clock = clock;
    // Every source waits on the wall clock's timer, which tells when the clock is set: the
    // time of day its ticks show then changes at once, on whichever marks they fall.
    m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { Wake(); });
    RunningSources().push_back(this);
    const std::int64_t now = ClockNs();
    m_wallAhead = WallClockNs() - MonotonicNs();
    m_origin = clock == Clock::Wall ? 0 : now;
    m_ticked = false;
    m_nextChange = 0;
    m_armedPeriod = 0;
    m_kernelNext = kForever;
    m_target = firstAtOnce ? now : MarkAtOrAfter(now + 1);
    Arm();
}

void TickSource::Stop()
{
    if (m_notifier) {
        // A timer may be stopped by its own tick, while its notifier is still telling.
        m_notifier->setEnabled(false);
        if (m_waking)
            m_notifier->deleteLater();
        else
            delete m_notifier;
    }
    m_notifier = nullptr;
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_clockSet = false;
    std::erase(RunningSources(), this);
}

void TickSource::NothingChangesFor(std::int64_t milliseconds)
{
    if (milliseconds <= 0)
        m_nextChange = 0;
    else if (milliseconds >= (kForever - m_lastMark) / kNsPerMs)
        m_nextChange = kForever;
    else
        m_nextChange = m_lastMark + milliseconds * kNsPerMs;
}

void TickSource::Hold()
{
    if (m_held)
        return;
    m_held = true;
    Arm();
}

void TickSource::Release()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_fd < 0)
        return;
    // What shows again must be the drawing of the latest mark, not of when it was hidden.
    const std::int64_t mark = MarkAtOrBefore(ClockNs());
    if (!m_ticked || mark > m_lastMark)
        TickFor(mark, m_ticked ? MarksBetween(m_lastMark, mark) : 0);
    Arm();
}

void TickSource::CatchUp()
{
    if (m_fd < 0 || m_waking || !m_ticked)
        return;
    const std::int64_t now = ClockNs();
    if (!m_held && m_target <= now) {
        // The wake for the target is on its way: it comes now instead.
        TickFor(std::max(m_target, MarkAtOrBefore(now)), MarksBetween(m_lastMark, m_target));
        Arm();
        return;
    }
    const std::int64_t mark = MarkAtOrBefore(now);
    if (mark == m_lastMark && m_target == mark + m_intervalNs)
        return;  // the next mark ticks already: an event that comes with others
    if (mark > m_lastMark) {
        if (m_skipped)
            m_skipped(MarksBetween(m_lastMark, mark) + 1);
        m_lastMark = mark;
        m_lastMono = MonotonicNs();
    }
    m_nextChange = 0;
    m_target = mark + m_intervalNs;
    Arm();
}

void TickSource::CatchUpAll()
{
    // A source's catching up may start or stop others.
    const std::vector<TickSource*> sources = RunningSources();
    for (TickSource* source : sources)
        if (std::find(RunningSources().begin(), RunningSources().end(), source) != RunningSources().end())
            source->CatchUp();
}

void TickSource::TellClockSet()
{
    for (TickSource* source : RunningSources())
        source->WakeForClockSet();
}

// What the kernel does: the timer's reader wakes at once and finds it cancelled. The timer
// itself would go on waiting for its old expiry, which after the clock has gone back lies
// as far ahead as the clock went back; here it waits for nothing.
void TickSource::WakeForClockSet()
{
    m_clockSet = true;
    m_armedPeriod = 0;
    m_kernelNext = kForever;
    const itimerspec now{{0, 0}, {0, 1}};
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &now, nullptr);
}

bool TickSource::ClockMovedSinceTick() const
{
    return ClockMovedSinceTick(WallClockNs(), MonotonicNs());
}

bool TickSource::ClockMovedSinceTick(std::int64_t wall, std::int64_t monotonic) const
{
    const std::int64_t moved = wall - monotonic - m_wallAhead;
    return moved > m_intervalNs || moved < -m_intervalNs;
}

int TickSource::RunUntil(std::int64_t ns, const std::function<void(std::int64_t)>& setClock)
{
    int ticks = 0;
    for (;;) {
        TickSource* next = nullptr;
        for (TickSource* source : RunningSources())
            if (!source->m_held && source->m_armedFor <= ns && (!next || source->m_armedFor < next->m_armedFor))
                next = source;
        if (!next)
            break;
        setClock(next->m_armedFor);
        next->m_clockSet = false;
        next->m_waking = false;
        const std::int64_t due = next->m_armedFor;
        const int before = next->m_ticks;
        next->Wake();
        if (std::find(RunningSources().begin(), RunningSources().end(), next) == RunningSources().end())
            continue;
        ticks += next->m_ticks - before;
        if (next->m_armedFor <= due)
            break;  // a source that would wake again at the same time would never let the clock go on
    }
    setClock(ns);
    return ticks;
}

// A tick at its mark: the marks slept over since the last tick are handed over first. A
// wake that comes late (the program was busy or stopped) ticks once for the latest mark;
// the ones it missed come as one, as a timer's do.
void TickSource::Wake()
{
    bool clockSet = std::exchange(m_clockSet, false);
    bool fired = false;  // by the kernel, for the expiry it was armed for
    const std::int64_t firedFor = m_armedFor;
    if (!TestClock()) {
        std::uint64_t expiries = 0;
        const ssize_t n = read(m_fd, &expiries, sizeof expiries);
        if (n < 0 && errno == EAGAIN && !clockSet)
            return;
        clockSet = clockSet || (n < 0 && errno == ECANCELED);
        fired = n == sizeof expiries && expiries > 0;
        if (fired)
            m_kernelNext = m_armedPeriod > 0 ? m_kernelNext + std::int64_t(expiries) * m_armedPeriod : kForever;
    }
    const std::int64_t wall = WallClockNs(), monotonic = MonotonicNs();
    const std::int64_t now = m_clock == Clock::Wall ? wall : monotonic;
    // The kernel tells of the sets it sees while the timer is armed. A set made by a library
    // that stands in for the clock it never sees; the marks have moved all the same, and
    // waiting on for the old ones would leave the face frozen for as long as the clock went
    // back. This wake, or the look at the zone once a second, finds it: the wall clock has
    // moved away from the monotonic one, or, where the library moves that one too, the
    // kernel has woken the timer at its expiry on the machine's clock before the time it
    // was armed for has come on the clock the program reads.
    clockSet = clockSet || ClockMovedSinceTick(wall, monotonic) || (fired && now + m_intervalNs <= firedFor);
    if (clockSet) {
        m_armedPeriod = 0;
        m_kernelNext = kForever;
    }
    if (!m_ticked) {
        TickFor(MarkAtOrBefore(now), 0);
    } else if (clockSet) {
        // The marks have moved with the clock: nothing said of the old ones holds, and the
        // ones slept over are counted by the time that really passed.
        const std::int64_t passed = (monotonic - m_lastMono) / m_intervalNs - 1;
        TickFor(MarkAtOrBefore(now), std::max<std::int64_t>(passed, 0));
    } else if (m_armedFor < m_target && LocalUtcOffset() == m_utcOffset) {
        Arm();  // a look at the zone on the way to the target: nothing to draw yet
        return;
    } else if (m_armedFor < m_target) {
        const std::int64_t mark = MarkAtOrBefore(now);
        TickFor(mark, MarksBetween(m_lastMark, mark));
    } else {
        TickFor(std::max(m_target, MarkAtOrBefore(now)), MarksBetween(m_lastMark, m_target));
    }
    if (m_fd >= 0)
        Arm();
}

void TickSource::TickFor(std::int64_t mark, std::int64_t sleptOver)
{
    if (sleptOver > 0 && m_skipped)
        m_skipped(sleptOver);
    m_lastMark = mark;
    m_lastMono = MonotonicNs();
    m_wallAhead = WallClockNs() - m_lastMono;
    m_ticked = true;
    ++m_ticks;
    m_nextChange = 0;  // a tick that says nothing more has the next mark tick
    m_utcOffsetKnown = false;
    m_waking = true;
    m_tick();
    m_waking = false;
    m_target = MarkAtOrAfter(std::max(m_nextChange, m_lastMark + m_intervalNs));
}

// The kernel timer is set for the target; a sleep that reaches past the next second of the
// wall clock looks at the time zone then, since the desktop's settings may change it and
// with it the time and date the ticks show.
void TickSource::Arm()
{
    if (m_fd < 0)
        return;
    if (m_held) {
        ArmKernel(kForever, 0);
        return;
    }
    const std::int64_t now = ClockNs();
    const std::int64_t wallNow = m_clock == Clock::Wall ? now : WallClockNs();
    const std::int64_t nextSecond = now + (NextMark(wallNow, kNsPerSecond) - wallNow);
    if (m_target > nextSecond && m_target - now > kNsPerSecond) {
        if (!m_utcOffsetKnown) {
            m_utcOffset = LocalUtcOffset();  // as the last tick drew
            m_utcOffsetKnown = true;
        }
        ArmKernel(nextSecond, 0);
        return;
    }
    // The kernel repeats the expiry by itself as far apart as this one lies from the last
    // tick: while every mark ticks (the creature's steps), or on a clock on the wall clock,
    // while the face changes as regularly (every second, where the uptime's second falls on
    // the time's). Ticks that come otherwise arm it again.
    const std::int64_t period = m_target - m_lastMark;
    ArmKernel(m_target, m_clock == Clock::Wall || period == m_intervalNs ? period : 0);
}

void TickSource::ArmKernel(std::int64_t expiry, std::int64_t periodNs)
{
    m_armedFor = expiry;
    if (TestClock()) {
        const itimerspec off{};
        timerfd_settime(m_fd, 0, &off, nullptr);
        m_armedPeriod = 0;
        m_kernelNext = kForever;
        return;
    }
    if (periodNs > 0 && periodNs == m_armedPeriod && expiry == m_kernelNext) {
        // The timer repeats: its next expiry is this one. A set of the clock that nobody
        // reported since the reading this was decided on is found at that wake.
        seams::detail::ArmingWallTimer();
        return;
    }
    // A timer that waits for nothing is left out of the event loop's wait altogether.
    m_notifier->setEnabled(expiry != kForever);
    if (expiry == kForever) {
        const itimerspec off{};
        timerfd_settime(m_fd, 0, &off, nullptr);
        m_armedPeriod = 0;
        m_kernelNext = kForever;
        return;
    }
    seams::detail::ArmingWallTimer();
    if (m_clock == Clock::Wall)
        seams::detail::NoteWallTimerMark(expiry);
    // The kernel's timer runs on the machine's wall clock: a mark of the wall clock is moved
    // by a test's setting of it, one counted from the start by where the wall clock stands.
    const std::int64_t machine = m_clock == Clock::Wall
                                     ? expiry - seams::detail::WallClockOffsetNs()
                                     : WallClockNs() - seams::detail::WallClockOffsetNs() + (expiry - ClockNs());
    const itimerspec when{periodNs > 0 ? Duration(periodNs) : timespec{0, 0},
                          Duration(std::max<std::int64_t>(machine, 1))};
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr);
    m_armedPeriod = periodNs;
    m_kernelNext = expiry;
    // The kernel tells of the sets that come from now on. One that came since the clock was
    // read for this expiry it never tells, and the expiry then lies as far off as the clock
    // went back: such a set is a set all the same.
    if (ClockMovedSinceTick())
        WakeForClockSet();
}

}  // namespace platform
