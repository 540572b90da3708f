// The memory status of the machine. The byte counts are 64-bit: 32-bit ones overflow
// on every machine with 2 GB or more.
#pragma once
#include <cstdint>

namespace platform {

struct MEMORYSTATUS {
    std::uint32_t dwLength = 0;
    std::uint32_t dwMemoryLoad = 0;  // percent in use, 0 to 100
    std::uint64_t dwTotalPhys = 0;   // bytes
    std::uint64_t dwAvailPhys = 0;   // bytes
    std::uint64_t dwTotalPageFile = 0;
    std::uint64_t dwAvailPageFile = 0;
    std::uint64_t dwTotalVirtual = 0;
    std::uint64_t dwAvailVirtual = 0;
};

void GlobalMemoryStatus(MEMORYSTATUS& status);

}  // namespace platform
