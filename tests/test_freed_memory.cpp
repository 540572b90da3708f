// The memory that a flood of work from outside freed goes back to the system a second
// after it, even where the C library would keep it (a block still in use above it).
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/system/freed_memory.h"
#include "test_eventually.h"

namespace {

// The process's anonymous resident memory, in MiB.
double PrivateMib()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string name;
    long kib = 0;
    while (rollup >> name) {
        if (name == "Anonymous:" && rollup >> kib)
            return double(kib) / 1024;
        rollup.ignore(1 << 16, '\n');
    }
    return 0;
}

// Where each block is told of, so that the compiler cannot leave its making out.
char* volatile g_seen = nullptr;

constexpr double kBurstMib = 64;
constexpr double kSlackMib = 4;

TEST(FreedMemory, AFloodsMemoryGoesBackASecondAfterIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in a quarantine of its own";
#endif
    const double before = PrivateMib();
    platform::WatchFreedMemory();  // what the program holds at rest

    // Small blocks, as a flood of messages leaves them, and one still in use above them
    // all: the C library can give none of them back by itself.
    std::unique_ptr<char[]> kept;
    {
        const std::size_t blocks = std::size_t(kBurstMib * 1024 * 1024 / 256);
        std::vector<std::unique_ptr<char[]>> burst;
        burst.reserve(blocks);  // made once, so that it leaves no holes below the blocks
        for (std::size_t i = 0; i < blocks; ++i) {
            burst.emplace_back(new char[240]);
            burst.back()[0] = char(i);
            g_seen = burst.back().get();
        }
        kept.reset(new char[240]);
        g_seen = kept.get();
    }
    ASSERT_GT(PrivateMib(), before + kBurstMib / 2) << "the burst's memory went back by itself";
    platform::MayHaveFreedMemory();

    EXPECT_TRUE(PollUntil([&] { return PrivateMib() < before + kSlackMib; }))
        << PrivateMib() << " MiB held, " << before << " MiB before the burst";
}

}  // namespace
