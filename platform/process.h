#pragma once
// Running a command line with a window style, without waiting for the program.
#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

constexpr int kShowMaximized = 3; // SW_SHOWMAXIMIZED

// The program that opens a URL given on its command line in the system's web browser.
#ifdef _WIN32
constexpr const char *kUrlOpener = "explorer.exe";
#else
constexpr const char *kUrlOpener = "xdg-open";
#endif

// Starts the command line "program arguments..." (words separated by blanks; no shell sees it)
// and returns its task number. A program whose name ends in ".exe" is a program of the client
// folder: it is taken from the working directory, never searched for; on POSIX a Windows program
// runs through Wine ($WINE, default "wine"). Any other program is searched for on PATH. The
// program inherits the working directory and, on POSIX, startEnvironment(); it outlives the
// launcher.
// Throws PlatformError naming the failure when the program cannot be started.
std::int64_t runCommandLine(const std::string &commandLine, int windowStyle);

#ifndef _WIN32
// Keeps the environment as the program got it, for the programs it starts: what the program
// sets for itself later (the browser engine's switches, say) stays in its own process. Called
// first thing in main; a program that never calls it hands on its current environment.
void keepStartEnvironment();
// The environment that programs started by the launcher get, as "NAME=value" entries.
std::vector<std::string> startEnvironment();
// Pointers to the entries, ending in a null pointer, for posix_spawn.
std::vector<char *> environmentPointers(std::vector<std::string> &entries);
// Whether the file is a Windows program (it starts with "MZ"), which runs through Wine.
bool isWindowsProgram(const std::string &path);
#endif

} // namespace platform
