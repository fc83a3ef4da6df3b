#pragma once
// The launcher's command line: --wine PATH, the Wine to run a Windows client with, and --help and
// --version, which print and end before any window or store work, and nothing else. Anything else
// is refused with the usage, as a Linux program refuses what it does not know, instead of being
// passed over unread.
#include <string>

namespace app
{

// The exit code once the command line has been answered (printed help or version: 0, or 1 when
// it could not be written; refused: 2), or -1 when the launcher is to run, with `wine` set to the
// last --wine given (empty without one).
int answerCommandLine(int argc, char **argv, std::string &wine);

} // namespace app
