#include "platform/timer.h"

#include <algorithm>

#include "platform/system/tick_source.h"
#include "platform/window.h"
#include "platform/windows/window_impl.h"

namespace platform {

struct Timer::Impl {
    int interval;
    Phase phase = Phase::OnTheClock;
    bool enabled = false;
    std::function<void()> tick;
    Window* window = nullptr;  // what it draws on, if it says so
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

Timer::~Timer()
{
    if (m_impl->window)
        std::erase(m_impl->window->impl().timers, &m_impl->source);
}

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

void Timer::NothingChangesFor(std::int64_t milliseconds) { m_impl->source.NothingChangesFor(milliseconds); }

void Timer::SetSkipped(std::function<void(std::int64_t)> skipped) { m_impl->source.SetSkipped(std::move(skipped)); }

void Timer::DrawsOn(Window& window)
{
    m_impl->window = &window;
    window.impl().timers.push_back(&m_impl->source);
    if (!window.Visible())
        m_impl->source.Hold();
}

}  // namespace platform
