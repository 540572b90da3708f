#include "platform/system/freed_memory.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace platform {
namespace {

constexpr int kLookEveryMs = 1000;
// What the program may hold above what it held before without a trim: the heap's own
// ups and downs stay below it.
constexpr std::size_t kSlack = std::size_t(4) << 20;

// The program's anonymous resident memory (its heap and stacks), in bytes: resident less
// shared pages, as /proc/self/statm counts them; 0 where it cannot be read.
std::size_t Private()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return 0;
    unsigned long size = 0, resident = 0, shared = 0;
    const bool read = std::fscanf(statm, "%lu %lu %lu", &size, &resident, &shared) == 3;
    std::fclose(statm);
    return read && resident > shared ? std::size_t(resident - shared) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

class FreedMemory : public QObject {
public:
    FreedMemory()
    {
        m_again.setSingleShot(true);
        connect(&m_again, &QTimer::timeout, this, &FreedMemory::Look);
    }

    void AboutToWait()
    {
        if (m_looked.isValid() && m_looked.elapsed() < kLookEveryMs) {
            // After a flood, one more look once the second is up, however quiet it is now.
            if (m_flooded && !m_again.isActive())
                m_again.start(int(kLookEveryMs - m_looked.elapsed()));
            return;
        }
        Look();
    }

private:
    void Look()
    {
        m_looked.start();
        const std::size_t now = Private();
        if (now == 0)
            return;
        if (m_before == 0 || now < m_before)
            m_before = now;
        m_flooded = now > m_before + kSlack;
        if (!m_flooded)
            return;
        malloc_trim(0);
        // What the trim cannot give back is the program's now.
        if (const std::size_t after = Private(); after > m_before)
            m_before = after;
    }

    QElapsedTimer m_looked;
    QTimer m_again;
    std::size_t m_before = 0;  // what the program held when it was last quiet
    bool m_flooded = false;    // whether the last look found a flood's memory
};

}  // namespace

void GiveBackFreedMemoryWhenIdle()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    auto* memory = new FreedMemory;  // lives as long as the program
    memory->setParent(dispatcher);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, memory, &FreedMemory::AboutToWait);
}

}  // namespace platform
