#include "platform/tick_source.h"
#include "platform/wall_clock_impl.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/seams.h"

namespace platform {
namespace {

timespec Duration(std::int64_t ns)
{
    return timespec{time_t(ns / kNsPerSecond), long(ns % kNsPerSecond)};
}

// The sources on the wall clock that are running, for a test that sets the clock.
std::vector<TickSource*>& WallSources()
{
    static std::vector<TickSource*> sources;
    return sources;
}

}  // namespace

TickSource::TickSource(std::function<void()> tick) : m_tick(std::move(tick)) {}

TickSource::~TickSource() { Stop(); }

std::int64_t TickSource::NextMark(std::int64_t nowNs, std::int64_t intervalNs)
{
    if (intervalNs <= 0)
        return nowNs;
    // Floor division, so that a time before the epoch still finds the mark after it.
    std::int64_t marks = nowNs / intervalNs;
    if (nowNs % intervalNs < 0)
        --marks;
    return (marks + 1) * intervalNs;
}

void TickSource::Start(int intervalMs, Clock clock, bool firstAtOnce)
{
    Stop();
    m_intervalNs = std::int64_t(intervalMs > 0 ? intervalMs : 1) * 1000000;
    m_clock = clock;
    m_fd = timerfd_create(clock == Clock::Wall ? CLOCK_REALTIME : CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { Wake(); });
    m_firstPending = firstAtOnce;
    if (clock == Clock::Wall)
        WallSources().push_back(this);
    if (firstAtOnce) {
        // An expiry already past fires at once; the marks are set once it has.
        const itimerspec now{{0, 0}, {0, 1}};
        timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &now, nullptr);
    } else {
        Arm();
    }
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
    m_firstPending = false;
    m_clockSet = false;
    std::erase(WallSources(), this);
}

void TickSource::TellClockSet()
{
    // What the kernel does: the timer's reader wakes at once and finds it cancelled. The
    // timer itself would go on waiting for its old expiry, which after the clock has gone
    // back lies as far ahead as the clock went back; here it waits for nothing.
    for (TickSource* source : WallSources()) {
        source->m_clockSet = true;
        const itimerspec now{{0, 0}, {0, 1}};
        timerfd_settime(source->m_fd, TFD_TIMER_ABSTIME, &now, nullptr);
    }
}

// The kernel keeps the beat from here, so each tick costs one wake and no arithmetic: on
// the wall clock an absolute expiry on the next mark that repeats every interval (setting
// the clock cancels it, and the next wake sets it on the new marks); otherwise every
// interval from now.
void TickSource::Arm()
{
    if (m_clock == Clock::Wall) {
        const std::int64_t mark = NextMark(WallClockNs(), m_intervalNs);
        seams::detail::NoteWallTimerMark(mark);
        // The kernel's timer runs on the machine's clock, which a test's clock stands off from.
        const itimerspec marks{Duration(m_intervalNs), Duration(mark - seams::detail::WallClockOffsetNs())};
        timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &marks, nullptr);
        return;
    }
    const itimerspec every{Duration(m_intervalNs), Duration(m_intervalNs)};
    timerfd_settime(m_fd, 0, &every, nullptr);
}

void TickSource::Wake()
{
    std::uint64_t expiries = 0;
    const ssize_t n = read(m_fd, &expiries, sizeof expiries);
    if (n < 0 && errno == EAGAIN)
        return;
    const bool clockSet = (n < 0 && errno == ECANCELED) || std::exchange(m_clockSet, false);
    if (m_firstPending || clockSet) {
        m_firstPending = false;
        Arm();
    }
    // Ticks missed while the program was busy or stopped come as one, as a timer's do.
    m_waking = true;
    m_tick();
    m_waking = false;
}

}  // namespace platform
