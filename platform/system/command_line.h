// What the program answers on its command line before any window is made.
#pragma once

#include "platform/app.h"

namespace platform {

// Reads the command line: --help and --version are answered here, the toolkit's own
// options (-display, -platform, ...) are let through in exactly the forms the toolkit
// takes, anything else is refused with the usage. Without a display to open (none, one
// that refuses, one that does not answer within a few seconds) or a platform plugin to
// start, it says so in one line. Whatever it prints of the command line or the
// environment has its control characters written out. Returns the exit status when the
// program should end now, or -1 when it should go on and start its windows.
int AnswerCommandLine(int argc, char** argv, const ProgramIdentity& identity);

}  // namespace platform
