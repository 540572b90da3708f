// Polling for a condition that comes on its own time, as a started program's does.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "platform/app.h"

inline bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Lets this process's own events run until the condition holds or a generous deadline passes.
inline bool PollUntil(const std::function<bool()>& condition, std::chrono::seconds within = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        platform::DoEvents(50);
    }
    return true;
}
