#include "platform/memory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/seams/seams.h"

namespace platform {
namespace {

// The kernel's memory figures, in bytes; absent ones stay zero.
struct MemInfo {
    std::uint64_t total = 0, available = 0, free = 0, swapTotal = 0, swapFree = 0;
    bool hasAvailable = false;
};

// The whole of a small file of the kernel's, read in one go; empty when unreadable.
std::string ReadProcFile(const char* path)
{
    std::string text;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(fd);
    return text;
}

// The info window reads these every second, so the file is read with one call and
// parsed in place rather than through stdio.
MemInfo ReadMemInfo()
{
    MemInfo info;
    const std::string text = ReadProcFile("/proc/meminfo");
    for (std::size_t line = 0; line < text.size();) {
        const std::size_t colon = text.find(':', line);
        const std::size_t end = std::min(text.find('\n', line), text.size());
        if (colon < end) {
            const std::string_view name(text.data() + line, colon - line);
            const std::uint64_t bytes = std::strtoull(text.c_str() + colon + 1, nullptr, 10) * 1024u;
            if (name == "MemTotal")
                info.total = bytes;
            else if (name == "MemAvailable")
                info.available = bytes, info.hasAvailable = true;
            else if (name == "MemFree")
                info.free = bytes;
            else if (name == "SwapTotal")
                info.swapTotal = bytes;
            else if (name == "SwapFree")
                info.swapFree = bytes;
        }
        line = end + 1;
    }
    return info;
}

// Bytes of address space this process has mapped: the first figure of its statm, in pages.
std::uint64_t MappedBytes()
{
    const std::string text = ReadProcFile("/proc/self/statm");
    return std::uint64_t(std::strtoull(text.c_str(), nullptr, 10)) * std::uint64_t(sysconf(_SC_PAGESIZE));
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
