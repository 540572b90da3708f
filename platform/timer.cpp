#include "platform/timer.h"

#include "platform/tick_source.h"
#include "platform/window_impl.h"

namespace platform {

struct Timer::Impl {
    int interval;
    Phase phase = Phase::OnTheClock;
    bool enabled = false;
    std::function<void()> tick;
    TickSource source{[this] {
        TickScope scope;
        tick();
    }};
};

Timer::Timer(int intervalMs, std::function<void()> tick, Phase phase) : m_impl(std::make_unique<Impl>())
{
    m_impl->interval = intervalMs > 0 ? intervalMs : 1;
    m_impl->phase = phase;
    m_impl->tick = std::move(tick);
}

Timer::~Timer() = default;

int Timer::Interval() const { return m_impl->interval; }
bool Timer::Enabled() const { return m_impl->enabled; }

void Timer::SetEnabled(bool enabled)
{
    if (enabled == m_impl->enabled)
        return;
    m_impl->enabled = enabled;
    if (!enabled) {
        m_impl->source.Stop();
        return;
    }
    // A timer on the clock ticks first at once, so that a window shown as it starts has
    // its face from the first pass of the event loop; the ticks after that are on the marks.
    if (m_impl->phase == Phase::OnTheClock)
        m_impl->source.Start(m_impl->interval, TickSource::Clock::Wall, true);
    else
        m_impl->source.Start(m_impl->interval, TickSource::Clock::SinceStart, false);
}

}  // namespace platform
