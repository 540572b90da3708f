// Starting other programs by path.
#pragma once
#include <string>
#include <vector>

namespace platform {

// What came of starting a program.
enum class StartResult {
    Started,
    NotStartable,      // no such file, or one the system cannot run (a script whose interpreter is gone)
    TooManyProcesses,  // the limit of processes for the user, or the system's, is reached
    TooManyFiles,      // the limit of open files for the program, or the system's, is reached
    OutOfMemory,
};

// Starts the program file at path as a process of its own, in a session of its own,
// with no shell in between, and returns as soon as it runs: nothing waits for it and
// nothing is left behind when it ends. A program that does not start changes nothing.
StartResult StartProgram(const std::string& path);

// The paths of the named programs on PATH, the names in the order given, each in the
// order of PATH's folders. Only absolute folders count: an empty or relative entry would
// take a program from whatever folder is current.
std::vector<std::string> FindOnPath(const std::vector<std::string>& names);

}  // namespace platform
