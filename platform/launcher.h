// Starting other programs by path.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts the program file at path as a process of its own, in a session of its own,
// with no shell in between, and returns at once: nothing waits for it and nothing is
// left behind when it ends. A program that cannot start changes nothing and reports
// nothing. An empty path starts nothing.
void StartProgram(const std::string& path);

// The path of the first of the named programs that PATH holds, or empty when none.
std::string FindOnPath(const std::vector<std::string>& names);

}  // namespace platform
