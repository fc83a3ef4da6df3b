#pragma once
// Where the launcher runs when it is started outside a client folder (from the desktop's menu, in
// the home folder): the folder the player chose last, else a client found where Windows games
// under Wine live, else the player is asked. Toolkit-free; the window side only shows the chooser.
#include <cstddef>
#include <string>
#include <vector>

namespace app
{

// True when `folder` holds the client's executable as an ordinary file.
bool holdsClient(const std::string &folder);

// Folders below `home` that hold the client: Wine prefixes in the home folder (~/.wine*, and the
// folders where Wine game managers keep their prefixes) and ~/Games. Symbolic links inside are
// not followed (a prefix's dosdevices lead to the whole file system), a client folder's own
// subfolders are not searched, and the walk is bounded in depth and in the number of entries it
// reads, so that a large home folder costs a bounded time. Sorted, each folder once.
std::vector<std::string> findClientFolders(const std::string &home);

// How many folder entries findClientFolders reads at most.
inline constexpr std::size_t MaxSearchEntries = 40000;

// Where the launcher is to run.
struct ClientFolderChoice {
    enum Kind {
        Here,  // the working directory holds the client
        Found, // `folder`: the remembered one, or the one client found
        Ask,   // the player chooses; `found` lists what the search found (none, or several)
    } kind;
    std::string folder;
    std::vector<std::string> found;
};

// The working directory, then the remembered folder, then the search in the user's home.
ClientFolderChoice chooseClientFolder();

// Makes `folder` the working directory, as if the launcher had been started there; throws
// PlatformError when it cannot.
void enterClientFolder(const std::string &folder);

} // namespace app
