// The one-line notes a user sees on standard error when something they would expect
// did not happen (settings not saved, no single-instance lock).
#pragma once
#include <string>

namespace platform {

// Prints "<program>: <line>" on standard error.
void Warn(const std::string& line);

}  // namespace platform
