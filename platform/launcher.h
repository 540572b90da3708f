// Starting other programs by path.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts the program file at path as a process of its own, in a session of its own,
// with no shell in between, and returns as soon as it runs: nothing waits for it and
// nothing is left behind when it ends. Whether it started: false for an empty path, a
// missing file and a file the system cannot run, which then changes nothing.
bool StartProgram(const std::string& path);

// The path of the first of the named programs that PATH holds, or empty when none.
std::string FindOnPath(const std::vector<std::string>& names);

}  // namespace platform
