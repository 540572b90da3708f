// Internal: the memory a burst of work freed, given back to the system.
#pragma once

namespace platform {

// From now on, as the event loop is about to wait (at most once a second): when the
// program holds more than a few MiB above what it held before, the C library's freed but
// kept blocks go back to the system. A flood of calls (100,000 clicks on the icon from the
// session bus) leaves the memory it passed through with the program: 180 MiB of it.
// Nothing wakes the program for this while nothing else does, but for one last look after
// such a flood.
void GiveBackFreedMemoryWhenIdle();

}  // namespace platform
