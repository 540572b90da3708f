// Internal: the memory that floods of work from outside the program freed, given back to
// the system.
#pragma once

namespace platform {

// Takes what the program holds now as what it holds at rest, and from now on looks after
// work that may come in floods.
void WatchFreedMemory();

// Work that may come in floods from outside the program was done (a click on the icon, a
// word of the notification area's, a size that a tray gave the icon): a second from now,
// when the program holds more than a few MiB above what it held at rest, the C library's
// freed but kept blocks go back to the system, and it is looked at again a second later,
// until it holds no more. A flood (100,000 clicks on the icon over the session bus) leaves
// the memory it passed through with the program otherwise. Without such work, nothing of
// this runs.
void MayHaveFreedMemory();

}  // namespace platform
