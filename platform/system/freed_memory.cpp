#include "platform/system/freed_memory.h"

#include <QObject>
#include <QTimer>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace platform {
namespace {

constexpr int kLookAfterMs = 1000;
// What the program may hold above what it held at rest without a trim: the heap's own ups
// and downs stay below it.
constexpr std::size_t kSlack = std::size_t(4) << 20;

// The program's anonymous resident memory (its heap and stacks), in bytes: resident less
// shared pages, as /proc/self/statm counts them; 0 where it cannot be read. The file stays
// open, and each read from its start counts anew.
std::size_t Private()
{
    static const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    char text[128];
    const ssize_t n = statm >= 0 ? pread(statm, text, sizeof text - 1, 0) : -1;
    if (n <= 0)
        return 0;
    text[n] = 0;
    char* at = text;
    std::strtoul(at, &at, 10);  // the size
    const unsigned long resident = std::strtoul(at, &at, 10), shared = std::strtoul(at, &at, 10);
    return resident > shared ? std::size_t(resident - shared) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

class FreedMemory : public QObject {
public:
    FreedMemory() : m_atRest(Private())
    {
        m_look.setSingleShot(true);
        connect(&m_look, &QTimer::timeout, this, &FreedMemory::Look);
    }

    void Soon()
    {
        if (!m_look.isActive())
            m_look.start(kLookAfterMs);
    }

private:
    void Look()
    {
        const std::size_t now = Private();
        if (now == 0)
            return;
        if (m_atRest == 0 || now < m_atRest)
            m_atRest = now;
        if (now <= m_atRest + kSlack)
            return;
        malloc_trim(0);
        // What a trim cannot give back (caches that grew) is what the program holds at rest now.
        if (const std::size_t after = Private(); after + kSlack > now)
            m_atRest = std::max(m_atRest, after);
        // The flood may not be over.
        m_look.start(kLookAfterMs);
    }

    QTimer m_look;
    std::size_t m_atRest;
};

FreedMemory* g_freedMemory = nullptr;  // lives as long as the program

}  // namespace

void WatchFreedMemory()
{
    if (!g_freedMemory)
        g_freedMemory = new FreedMemory;
}

void MayHaveFreedMemory()
{
    if (g_freedMemory)
        g_freedMemory->Soon();
}

}  // namespace platform
