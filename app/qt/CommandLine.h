#pragma once
// The launcher's command line: --help and --version, which print and end before any window or
// store work, and nothing else. Anything else is refused with the usage, as a Linux program
// refuses what it does not know, instead of being passed over unread.
namespace app
{

// The exit code once the command line has been answered (printed help or version: 0, or 1 when
// it could not be written; refused: 2), or -1 when the launcher is to run.
int answerCommandLine(int argc, char **argv);

} // namespace app
