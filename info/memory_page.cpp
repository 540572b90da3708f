// The memory page: free and total physical memory and two bars of the share in use.
#include <cmath>

#include "info/form2.h"
#include "platform/memory.h"
#include "platform/types.h"

namespace tokibako {

namespace {
// The page's megabyte: a thousand kilobytes of 1024 bytes.
constexpr double kMegabyte = 1024000;

// A bar of 100 percent is 1500 twips long.
constexpr float kTwipsPerPercent = 15;
constexpr float kBarLength = 100 * kTwipsPerPercent;
constexpr float kBarHeight = 150;

constexpr platform::Colour kDarkGreen = platform::RGB(0, 128, 0);
constexpr platform::Colour kGreen = platform::RGB(0, 255, 0);
constexpr platform::Colour kDarkBlue = platform::RGB(0, 0, 128);
constexpr platform::Colour kBlue = platform::RGB(0, 0, 255);
}  // namespace

MemoryFigures WorkOutMemory(const platform::MEMORYSTATUS& status)
{
    const double freeMb = double(status.dwAvailPhys) / kMegabyte;
    const double totalMb = double(status.dwTotalPhys) / kMegabyte;
    MemoryFigures figures;
    figures.freeMegabytes = std::int64_t(std::trunc(freeMb));
    figures.totalMegabytes = std::int64_t(std::trunc(totalMb));
    // The free share is truncated before it is taken from 100, so the share in use is
    // rounded up. A status without a total says nothing about the share.
    if (status.dwTotalPhys > 0) {
        const double freeShare = std::trunc(freeMb / totalMb * 100);
        figures.physicalUse = std::uint8_t(100 - std::fmin(100, std::fmax(0, freeShare)));
    }
    return figures;
}

std::string FreeMemoryLine(const MemoryFigures& figures)
{
    return "残ﾒﾓﾘ " + platform::Decimal(figures.freeMegabytes) + "MB" + "/" +
           platform::Decimal(figures.totalMegabytes) + "MB";
}

void Form2::DrawMemoryPage()
{
    platform::MEMORYSTATUS status{};
    platform::GlobalMemoryStatus(status);
    const MemoryFigures figures = WorkOutMemory(status);
    const std::uint32_t load = status.dwMemoryLoad;

    platform::Surface& s = surface();
    s.SetCurrentX(120);
    s.SetCurrentY(150);
    s.Print(FreeMemoryLine(figures));
    s.SetForeColor(platform::kWhite);

    s.FilledBox(120, 435, kBarLength, kBarHeight, kDarkGreen);
    s.FilledBox(120, 435, float(load) * kTwipsPerPercent, kBarHeight, kGreen);
    s.SetCurrentX(120);
    s.SetCurrentY(450);
    s.Print("ﾒﾓﾘ使用率 " + platform::Decimal(load) + "%");

    s.FilledBox(120, 735, kBarLength, kBarHeight, kDarkBlue);
    s.FilledBox(120, 735, float(figures.physicalUse) * kTwipsPerPercent, kBarHeight, kBlue);
    s.SetCurrentX(120);
    s.SetCurrentY(750);
    s.Print("物理ﾒﾓﾘ使用率 " + platform::Decimal(figures.physicalUse) + "%");
}

}  // namespace tokibako
