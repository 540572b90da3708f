#include "platform/memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/seams.h"

namespace platform {
namespace {

// The kernel's memory figures, in bytes; absent ones stay zero.
struct MemInfo {
    std::uint64_t total = 0, available = 0, free = 0, swapTotal = 0, swapFree = 0;
    bool hasAvailable = false;
};

MemInfo ReadMemInfo()
{
    MemInfo info;
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (!file)
        return info;
    char name[64];
    unsigned long long kib = 0;
    while (std::fscanf(file, "%63s %llu%*[^\n]", name, &kib) == 2) {
        const std::uint64_t bytes = std::uint64_t(kib) * 1024u;
        if (!std::strcmp(name, "MemTotal:"))
            info.total = bytes;
        else if (!std::strcmp(name, "MemAvailable:"))
            info.available = bytes, info.hasAvailable = true;
        else if (!std::strcmp(name, "MemFree:"))
            info.free = bytes;
        else if (!std::strcmp(name, "SwapTotal:"))
            info.swapTotal = bytes;
        else if (!std::strcmp(name, "SwapFree:"))
            info.swapFree = bytes;
    }
    std::fclose(file);
    return info;
}

// Bytes of address space this process has mapped, from its own status.
std::uint64_t MappedBytes()
{
    std::uint64_t bytes = 0;
    if (std::FILE* file = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned long long kib = 0;
        while (std::fgets(line, sizeof line, file))
            if (std::sscanf(line, "VmSize: %llu", &kib) == 1)
                bytes = std::uint64_t(kib) * 1024u;
        std::fclose(file);
    }
    return bytes;
}

// The user part of the address space: the process's limit, or what x86-64 and
// AArch64 give a process without one (47 bits).
std::uint64_t AddressSpaceBytes()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return std::uint64_t(limit.rlim_cur);
    return std::uint64_t(1) << 47;
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS& status)
{
    if (const auto& given = seams::detail::MemoryStatus()) {
        status = *given;
        status.dwLength = sizeof(MEMORYSTATUS);
        return;
    }
    const MemInfo info = ReadMemInfo();
    status.dwLength = sizeof(MEMORYSTATUS);
    status.dwTotalPhys = info.total;
    // Kernels before 3.14 report no estimate of available memory; free memory is the
    // nearest figure they give.
    status.dwAvailPhys = std::min(info.hasAvailable ? info.available : info.free, info.total);
    // The share in use, to the nearest percent.
    status.dwMemoryLoad =
        info.total ? std::uint32_t(((info.total - status.dwAvailPhys) * 100 + info.total / 2) / info.total) : 0;
    status.dwTotalPageFile = info.total + info.swapTotal;
    status.dwAvailPageFile = status.dwAvailPhys + std::min(info.swapFree, info.swapTotal);
    status.dwTotalVirtual = AddressSpaceBytes();
    const std::uint64_t mapped = MappedBytes();
    status.dwAvailVirtual = mapped < status.dwTotalVirtual ? status.dwTotalVirtual - mapped : 0;
}

}  // namespace platform
