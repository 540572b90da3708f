// What a one-second Wait costs: the clock window shows its face and ticks ten times a
// second while Wait(1000) runs, as during the creature's pause; the CPU time of the
// whole process (all threads) over each wait is printed, with a wait that spins on
// the event queue for comparison. Runs on $DISPLAY, or off screen when there is none.
//   bench_wait [runs]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "platform/app.h"
#include "platform/datetime.h"

namespace {

struct Cost {
    double wallMs, cpuMs;
};

template <typename F>
Cost Measure(F&& wait)
{
    const auto wall0 = std::chrono::steady_clock::now();
    const std::clock_t cpu0 = std::clock();
    wait();
    const std::clock_t cpu1 = std::clock();
    const auto wall1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(wall1 - wall0).count(),
            1000.0 * double(cpu1 - cpu0) / CLOCKS_PER_SEC};
}

// The wait as a plain busy loop would do it: one pass of the queue after another.
void SpinningWait(std::int32_t milliseconds)
{
    const std::uint32_t start = platform::GetTickCount();
    while (std::int64_t(platform::GetTickCount() - start) < milliseconds)
        platform::DoEvents();
}

void Report(const char* name, std::vector<Cost> costs)
{
    for (const Cost& c : costs)
        std::printf("  %-28s wall %7.1f ms   CPU %6.1f ms   %5.1f%% of a core\n", name, c.wallMs, c.cpuMs,
                    100.0 * c.cpuMs / c.wallMs);
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.cpuMs < b.cpuMs; });
    const Cost& median = costs[costs.size() / 2];
    std::printf("%s: median CPU %.1f ms per one-second wait (%.1f%% of a core)\n\n", name, median.cpuMs,
                100.0 * median.cpuMs / median.wallMs);
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const platform::ProgramIdentity identity{"tokibako-bench-wait", TOKIBAKO_VERSION_MAJOR, TOKIBAKO_VERSION_MINOR};
    return platform::Run(argc, argv, identity, [runs] {
        // The clock window with the first run's face and the creature walking; no settings
        // file, tray icon or instance lock, so that it runs beside a real clock.
        auto* form = new tokibako::Form1;
        form->SetHeight(1295);
        form->PaintButtonFaces();
        form->BuildDialTables();
        for (platform::MenuItem* item : {&form->menuTime24, &form->menuDate, &form->menuWinTime, &form->menuWebTime,
                                         &form->menuBack, &form->menuCcchiVis})
            item->SetChecked(true);
        form->Show();
        form->Timer1.SetEnabled(true);
        tokibako::Wait(500);  // settle: the window shown and drawn

        std::vector<Cost> waits, spins;
        for (int i = 0; i < runs; ++i)
            waits.push_back(Measure([] { tokibako::Wait(1000); }));
        for (int i = 0; i < runs; ++i)
            spins.push_back(Measure([] { SpinningWait(1000); }));
        Report("Wait(1000)", waits);
        Report("spinning wait, for comparison", spins);
        std::fflush(stdout);
        platform::End();
    });
}
