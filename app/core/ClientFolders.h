#pragma once
// Where the launcher runs when it is started outside a client folder (from the desktop's menu, in
// the home folder): the folder the player chose last, else a client found where Windows games
// under Wine live, else the player is asked. Toolkit-free; the window side only shows the chooser.
#include <cstddef>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace app
{

// True when `folder` holds the client's executable as an ordinary file.
bool holdsClient(const std::string &folder);

// Folders below `home` that hold the client: Wine's own prefixes (~/.wine*), the prefixes that the
// game managers keep (Bottles, also sandboxed, PlayOnLinux, Heroic, Steam's in every library that
// Steam names) and ~/Games (Lutris's games, or a client folder itself). Symbolic links inside are
// not followed (a prefix's dosdevices lead to the whole file system), a client folder's own
// subfolders are not searched, and the walk is bounded by the number of entries it reads, not by
// depth, so that a large home folder costs a bounded time. Sorted, each folder once.
std::vector<std::string> findClientFolders(const std::string &home);

// The same, with the memory of the last search in `memoryFile` (searchMemoryFile(); none when
// empty): a folder whose stamp is as it was then is taken from there unread, so that a large home
// is read again only where it changed. What is found is what the walk without it finds. The
// memory is then kept anew when this walk read differently.
std::vector<std::string> findClientFolders(const std::string &home, const std::string &memoryFile);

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

// Where the launcher is to run: the working directory, then the remembered folder, then the
// search in the user's home (with the memory of the last one). The first two are decided at
// once; the search, when it is needed, runs on a worker thread from construction on, so that it
// overlaps the building of the application object, and choice() waits for it.
class ClientFolderDecision
{
public:
    ClientFolderDecision();
    ClientFolderChoice choice();

private:
    std::optional<ClientFolderChoice> decided_;
    std::future<std::vector<std::string>> search_;
};

// The same, decided in one call.
ClientFolderChoice chooseClientFolder();

// How the chooser names a found client folder: the game manager whose prefix holds it (empty
// when it is in none), the prefix's name, and the client's folder inside the prefix as Windows
// shows it ("C:\Games\KR"), or below the manager's folder of games.
struct ClientFolderLabel {
    std::string manager;
    std::string prefix;
    std::string inside;
};
ClientFolderLabel describeClientFolder(const std::string &folder, const std::string &home);

// Makes `folder` the working directory, as if the launcher had been started there; throws
// PlatformError when it cannot.
void enterClientFolder(const std::string &folder);

} // namespace app
