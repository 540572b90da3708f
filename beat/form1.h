// The companion's one window: the Internet time in its caption and the time of day on
// its tiny surface, each drawn again as it changes.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/picture.h"
#include "platform/timer.h"
#include "platform/types.h"
#include "platform/window.h"

namespace kei {

// The window icon, 16 x 16, W white and K black.
const std::vector<std::string>& IconRows();
const std::vector<std::pair<char, platform::Colour>>& IconPalette();

// @kei's window: the design's Form1 of the companion, not the clock's.
class Form1 : public platform::Window {
public:
    Form1();

    // Events.
    void Timer1_Timer();

    const platform::Picture icon;
    platform::Timer Timer1;  // every quarter second that changes the caption or the time
};

}  // namespace kei
