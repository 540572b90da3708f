// The memory page: its figures from a memory status, its bars, and the machine's own
// memory status.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "info/form2.h"
#include "platform/memory.h"
#include "test_info_fixture.h"

namespace tokibako::testing {
namespace {

// These tests follow the memory page from its arithmetic to its painted pixels. Made-up statuses
// go through WorkOutMemory, and the text line and the share in use are compared with worked
// values. The real status call is held against what Linux reports. The fixture tests put a status
// behind the seam, redraw the page and count the coloured columns of each bar in a snapshot.
constexpr std::uint64_t kMiB = 1ull << 20;
constexpr std::uint64_t kGiB = 1ull << 30;

platform::MEMORYSTATUS Status(std::uint64_t total, std::uint64_t avail, std::uint32_t load = 0)
{
    platform::MEMORYSTATUS s;
    s.dwTotalPhys = total;
    s.dwAvailPhys = avail;
    s.dwMemoryLoad = load;
    return s;
}

TEST(MemoryFigures, MegabytesOfAThousandKilobytesAndTheShareInUseRoundedUp)
{
    // The lines come from dividing by 1024 and then by 1000, dropping fractions: 128 MiB is 131072
    // KB, shown as 131MB. The share in use is 100 less the truncated free share, so 34.375 becomes
    // 34 and gives 66.
    const struct {
        std::uint64_t total, avail;
        const char* line;
        int use;
    } cases[] = {
        {128 * kMiB, 44 * kMiB, "残ﾒﾓﾘ 45MB/131MB", 66},  // free share 34.375 percent
        {2048000000, 1024000000, "残ﾒﾓﾘ 1000MB/2000MB", 50},
        {2048000000, 1535000000, "残ﾒﾓﾘ 1499MB/2000MB", 26},  // free share 74.95, truncated
        {64 * kGiB, 16 * kGiB, "残ﾒﾓﾘ 16777MB/67108MB", 75},   // far beyond 32-bit counts
        {4 * kGiB, 3 * kGiB + 1, "残ﾒﾓﾘ 3145MB/4194MB", 25},    // 2 GB and more
        {16 * kGiB, 16 * kGiB, "残ﾒﾓﾘ 16777MB/16777MB", 0},
        {16 * kGiB, 0, "残ﾒﾓﾘ 0MB/16777MB", 100},
        {1023999, 1023999, "残ﾒﾓﾘ 0MB/0MB", 0},  // under a megabyte, truncated
    };
    for (const auto& c : cases) {
        const MemoryFigures f = WorkOutMemory(Status(c.total, c.avail));
        EXPECT_EQ(FreeMemoryLine(f), c.line) << c.total << " " << c.avail;
        EXPECT_EQ(f.physicalUse, c.use) << c.total << " " << c.avail;
    }
}

TEST(MemoryFigures, AStatusWithoutATotalGivesNoShare)
{
    // A total of 0 leaves nothing to divide by. The share expected is 0, not the 100 that a free
    // share of 0 would give.
    const MemoryFigures f = WorkOutMemory(Status(0, 0));
    EXPECT_EQ(FreeMemoryLine(f), "残ﾒﾓﾘ 0MB/0MB");
    EXPECT_EQ(f.physicalUse, 0);
}

TEST(GlobalMemoryStatus, ReadsThisMachinesPhysicalMemory)
{
    platform::MEMORYSTATUS s{};
    platform::GlobalMemoryStatus(s);
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::uint64_t kib = 0;
    // The name is tested right after the read, so kib still holds the MemTotal figure when the
    // loop stops; other lines are skipped to their end. If the file cannot be opened, name stays
    // empty and the assertion below ends the test.
    while (meminfo >> name >> kib && name != "MemTotal:")
        meminfo.ignore(1000, '\n');
    ASSERT_EQ(name, "MemTotal:");
    EXPECT_EQ(s.dwLength, sizeof(platform::MEMORYSTATUS));
    EXPECT_EQ(s.dwTotalPhys, kib * 1024);
    EXPECT_GT(s.dwAvailPhys, 0u);
    EXPECT_LE(s.dwAvailPhys, s.dwTotalPhys);
    EXPECT_LE(s.dwMemoryLoad, 100u);
    EXPECT_GE(s.dwTotalPageFile, s.dwTotalPhys);
}

// The bars: 1500 twips from x = 120, so pixel columns 8 to 107, one a percent.
class MemoryPage : public InfoWindowTest {
protected:
    struct BarColumns {
        int bright = 0, dark = 0, first = 1000, last = -1;
    };
    // Which pixel columns of a bar show its bright and its dark colour.
    static BarColumns Columns(const Snapshot& shot, int top, Colour bright, Colour dark)
    {
        BarColumns c;
        for (int x = 0; x < shot.width; ++x) {
            // Ten rows are searched because label text may cover part of a column; one pixel of a
            // colour is enough.
            const PixelBox column{x, top, x + 1, top + 10};
            const bool isBright = CountPixels(shot, bright, column) > 0;
            const bool isDark = CountPixels(shot, dark, column) > 0;
            EXPECT_FALSE(isBright && isDark) << "column " << x;
            c.bright += isBright;
            c.dark += isDark;
            if (isBright || isDark) {
                c.first = std::min(c.first, x);
                c.last = std::max(c.last, x);
            }
        }
        return c;
    }
    Snapshot DrawWith(const platform::MEMORYSTATUS& status)
    {
        // The status must be in place before ShowPage draws. No page is chosen here, so the scroll
        // bar must still be at its starting page.
        platform::seams::SetMemoryStatus(status);
        info().ShowPage();
        return Shot();
    }
};

TEST_F(MemoryPage, BarsOfTheLoadAndOfThePhysicalUse)
{
    const struct {
        platform::MEMORYSTATUS status;
        int load, use;
    } cases[] = {
        {Status(128 * kMiB, 44 * kMiB, 40), 40, 66},
        {Status(2048000000, 1024000000, 63), 63, 50},  // a bright blue box of 750 twips
        {Status(8 * kGiB, 0, 100), 100, 100},          // bright over the whole bar
        {Status(8 * kGiB, 8 * kGiB, 0), 0, 0},         // the bars stay dark
    };
    for (const auto& c : cases) {
        const Snapshot shot = DrawWith(c.status);
        const BarColumns load = Columns(shot, 29, RGB(0, 255, 0), RGB(0, 128, 0));
        const BarColumns use = Columns(shot, 49, kBlue, RGB(0, 0, 128));
        for (const BarColumns& bar : {load, use}) {
            // Either colour counts towards the edges, so the bar must span the same columns even
            // at 0 or 100 percent.
            EXPECT_EQ(bar.first, 8) << c.load;
            EXPECT_EQ(bar.last, 107) << c.load;
        }
        EXPECT_EQ(load.bright, c.load);
        EXPECT_EQ(load.dark, 100 - c.load);
        EXPECT_EQ(use.bright, c.use) << c.load;
        EXPECT_EQ(use.dark, 100 - c.use) << c.load;
    }
}

TEST_F(MemoryPage, LabelsInWhiteOverTheBarsAndTheLineAboveInBlack)
{
    const Snapshot shot = DrawWith(Status(128 * kMiB, 44 * kMiB, 40));
    EXPECT_GT(CountPixels(shot, kWhite, PixelBox{8, 29, 108, 41}), 0);
    EXPECT_GT(CountPixels(shot, kWhite, PixelBox{8, 49, 108, 61}), 0);
    // With no black found the bounds are all zero, so the two checks below also fail when the line
    // is missing.
    const PixelBox line = BoundsOf(shot, kBlack, PixelBox{0, 0, shot.width, 29});
    EXPECT_GE(line.x0, 8);  // x = 120 twips
    EXPECT_GE(line.y0, 10);  // y = 150 twips
    EXPECT_EQ(CountPixels(shot, kBlack, PixelBox{0, 29, shot.width, 80}), 0);
}

}  // namespace
}  // namespace tokibako::testing
