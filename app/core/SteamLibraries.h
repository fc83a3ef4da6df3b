#pragma once
// Where Steam keeps its games, so that the client search finds a client run through Steam's own
// Wine: every Steam install in the home folder (native and sandboxed) and every library folder that
// its libraryfolders.vdf names, each once.
#include <string>
#include <vector>

namespace app
{

// The "path" values of a libraryfolders.vdf text, in order, with the format's escapes undone.
std::vector<std::string> libraryPathsInVdf(const std::string &text);

// The Steam library folders of the player whose home folder is `home` (absolute, resolved), each
// an existing folder, each once.
std::vector<std::string> steamLibraries(const std::string &home);

} // namespace app
