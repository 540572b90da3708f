#include "platform/timer.h"

#include <QObject>
#include <QTimer>

#include <ctime>

namespace platform {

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
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        const long long ms = (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
        constexpr int kPastTheMark = 2;  // a timer that wakes a hair early would show the old second
        timer.start(int(interval - ms % interval) + kPastTheMark);
    }
};

Timer::Timer(int intervalMs, std::function<void()> tick, Phase phase) : m_impl(std::make_unique<Impl>())
{
    m_impl->interval = intervalMs > 0 ? intervalMs : 1;
    m_impl->phase = phase;
    m_impl->tick = std::move(tick);
    // Ticks on the clock are armed one by one; ticks from the start keep their own beat.
    m_impl->timer.setSingleShot(phase == Phase::OnTheClock);
    m_impl->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_impl->timer, &QTimer::timeout, [impl = m_impl.get()] {
        impl->tick();
        if (impl->enabled && !impl->timer.isActive())
            impl->Arm();
    });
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
