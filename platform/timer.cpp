#include "platform/timer.h"

#include <QObject>
#include <QTimer>

#include <ctime>

#include "platform/window_impl.h"

namespace platform {

namespace {
long long WallClockMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}
constexpr int kPastTheMark = 2;  // a timer that wakes a hair early would show the old second
constexpr int kSlack = 10;       // how late a tick may come before the timer is set on the mark again
}  // namespace

struct Timer::Impl {
    int interval;
    Phase phase = Phase::OnTheClock;
    bool enabled = false;
    std::function<void()> tick;
    QTimer timer;

    // The next tick falls just after the next multiple of the interval on the wall clock
    // (or, for ticks from the start, one interval from now and every interval after).
    void Arm()
    {
        if (phase == Phase::FromStart) {
            timer.start(interval);
            return;
        }
        timer.setSingleShot(true);
        timer.start(int(interval - WallClockMs() % interval) + kPastTheMark);
    }

    void Tick()
    {
        if (phase == Phase::OnTheClock) {
            const long long past = WallClockMs() % interval;
            if (timer.isSingleShot()) {
                // On the mark: from here a repeating timer keeps the beat, which costs less
                // than arming a timer for every tick.
                timer.setSingleShot(false);
                timer.start(interval);
            } else if (past < kPastTheMark || past > kPastTheMark + kSlack) {
                Arm();  // the wall clock was set, or the timer drifted off the mark
            }
        }
        TickScope scope;
        tick();
    }
};

Timer::Timer(int intervalMs, std::function<void()> tick, Phase phase) : m_impl(std::make_unique<Impl>())
{
    m_impl->interval = intervalMs > 0 ? intervalMs : 1;
    m_impl->phase = phase;
    m_impl->tick = std::move(tick);
    m_impl->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_impl->timer, &QTimer::timeout, [impl = m_impl.get()] { impl->Tick(); });
}

Timer::~Timer() = default;

int Timer::Interval() const { return m_impl->interval; }
bool Timer::Enabled() const { return m_impl->enabled; }

void Timer::SetEnabled(bool enabled)
{
    if (enabled == m_impl->enabled)
        return;
    m_impl->enabled = enabled;
    if (enabled)
        m_impl->Arm();
    else
        m_impl->timer.stop();
}

}  // namespace platform
