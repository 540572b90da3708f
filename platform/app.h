// The program as the toolkit runs it, and the facts about it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct ProgramIdentity {
    std::string name;  // also names the single-instance lock
    int versionMajor = 1;
    int versionMinor = 0;
    std::string summary = {};  // one line for the usage text
};

// Starts the toolkit, calls start (which creates and loads the start window) and
// runs the event loop until the program ends.
int Run(int argc, char** argv, const ProgramIdentity& identity, const std::function<void()>& start);

// Ends the program at once: no further event of any window runs.
[[noreturn]] void End();

// Lets pending events run once, timer ticks included. With waitMs above zero it
// first blocks until an event arrives or that many milliseconds have passed.
void DoEvents(std::uint32_t waitMs = 0);

// Program facts.
std::string ProgramFolder();  // folder of the program file, no trailing separator
int VersionMajor();
int VersionMinor();
float TwipsPerPixelX();
// Whether another instance of this program runs for this user and home folder; from
// the first call on, this instance holds the lock that tells later ones.
bool PrevInstance();

// The window that the desktop's or a signal's request to end goes to.
class Window;
void SetStartWindow(Window* window);

}  // namespace platform
