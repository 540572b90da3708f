// What the program answers on its command line before any window is made.
#pragma once

#include "platform/app.h"

namespace platform {

// Reads the command line: --help and --version are answered here, the toolkit's own
// options (-display, -platform, ...) are let through, anything else is refused with the
// usage. Without a display to open it says so in one line. Returns the exit status when
// the program should end now, or -1 when it should go on and start its windows.
int AnswerCommandLine(int argc, char** argv, const ProgramIdentity& identity);

}  // namespace platform
