/*
 * Settles which folder the launcher runs in and puts a found folder into words for the chooser.
 * The constructor of ClientFolderDecision either fills decided_ from the working directory or the
 * remembered folder, or leaves it empty and starts the search on a worker; choice() returns the
 * one or waits for the other. Describing a folder works on the text of its path alone, Steam's
 * layout first and those below the home folder after it.
 */
#include "ClientFolders.h"

#include "GameClient.h"
#include "LauncherConfig.h"
#include "platform/files.h"
#include "platform/syserror.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace app
{
bool holdsClient(const std::string &folder)
{
    return platform::isOrdinaryFile(folder + '/' + ClientExecutable);
}

ClientFolderDecision::ClientFolderDecision()
{
    if (platform::isOrdinaryFile(ClientExecutable)) {
        decided_ = ClientFolderChoice{ClientFolderChoice::Here, {}, {}};
        return;
    }
    // A remembered folder that no longer holds the client is passed over, and the search runs as
    // if none were kept.
    if (std::optional<std::string> remembered = rememberedFolder();
        remembered && holdsClient(*remembered)) {
        decided_ = ClientFolderChoice{ClientFolderChoice::Found, *remembered, {}};
        return;
    }
    // Read here, on the calling thread: the environment is not the worker's to read.
    const char *home = std::getenv("HOME");
    // The task gets its own copies of both strings. A missing HOME becomes an empty one, for which
    // the search finds nothing, so choice() then answers Ask with an empty list.
    search_ = std::async(
        std::launch::async,
        [](const std::string &home, const std::string &memory) {
            return findClientFolders(home, memory);
        },
        std::string(home ? home : ""), searchMemoryFile());
}

ClientFolderChoice ClientFolderDecision::choice()
{
    if (decided_)
        return *decided_;
    // get() uses the future up: once a search was started, choice() may be called only once.
    std::vector<std::string> found = search_.get();
    if (found.size() == 1)
        return {ClientFolderChoice::Found, found.front(), {}};
    return {ClientFolderChoice::Ask, {}, std::move(found)};
}

ClientFolderChoice chooseClientFolder()
{
    return ClientFolderDecision().choice();
}

namespace
{

// Folders of prefixes below the home folder, one prefix per sub-folder, and whose they are.
struct PrefixFolder {
    const char *path;
    const char *manager;
};
const PrefixFolder kPrefixFolders[] = {
    {".local/share/wineprefixes/", "Wine"},
    {".local/share/bottles/bottles/", "Bottles"},
    {".var/app/com.usebottles.bottles/data/bottles/bottles/", "Bottles"},
    {".PlayOnLinux/wineprefix/", "PlayOnLinux"},
};

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The client's folder below its prefix's top, as Windows names it when it is on drive C.
std::string insidePrefix(const std::string &rest)
{
    if (!startsWith(rest, "drive_c/"))
        return rest;
    // 8 is the length of "drive_c/": "drive_c/Games/KR" becomes "C:\Games\KR".
    std::string windows = "C:\\" + rest.substr(8);
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

// `manager`'s prefix named by the first folder of `rest`, the client below it.
ClientFolderLabel inPrefix(const char *manager, const std::string &rest)
{
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return {manager, rest, {}};
    return {manager, rest.substr(0, slash), insidePrefix(rest.substr(slash + 1))};
}

} // namespace

ClientFolderLabel describeClientFolder(const std::string &folder, const std::string &home)
{
    // Steam's libraries may be anywhere: compatdata/<game>/pfx is the prefix of one game.
    const std::string steam = "/steamapps/compatdata/";
    if (std::size_t at = folder.find(steam); at != std::string::npos) {
        // For ".../compatdata/42/pfx/drive_c/KR" the label comes back with prefix "42" and inside
        // "pfx/drive_c/KR"; only with "pfx/" cut off can insidePrefix turn the rest into "C:\KR".
        ClientFolderLabel label = inPrefix("Steam", folder.substr(at + steam.size()));
        if (startsWith(label.inside, "pfx/"))
            return {"Steam", label.prefix, insidePrefix(label.inside.substr(4))};
    }
    // The slash keeps /home/anna from passing as a folder below /home/ann.
    if (home.empty() || !startsWith(folder, home + '/'))
        return {{}, {}, folder};
    const std::string relative = folder.substr(home.size() + 1);
    if (startsWith(relative, ".wine"))
        return inPrefix("Wine", relative);
    for (const PrefixFolder &prefixes : kPrefixFolders)
        if (startsWith(relative, prefixes.path))
            return inPrefix(prefixes.manager, relative.substr(std::strlen(prefixes.path)));
    if (startsWith(relative, "Games/Heroic/Prefixes/")) {
        // The first folder below Prefixes is skipped: "default/KR/drive_c/Game" gives the prefix
        // "KR".
        const std::string below = relative.substr(22);
        const std::size_t slash = below.find('/');
        if (slash != std::string::npos)
            return inPrefix("Heroic", below.substr(slash + 1));
    }
    if (startsWith(relative, "Games/")) {
        // Only a drive_c directly below the game's folder counts as a Lutris prefix; a plain
        // "Games/KR" falls through to "~/Games/KR".
        ClientFolderLabel label = inPrefix("Lutris", relative.substr(6));
        if (startsWith(label.inside, "C:\\"))
            return label;
    }
    return {{}, {}, "~/" + relative};
}

void enterClientFolder(const std::string &folder)
{
    if (chdir(folder.c_str()) != 0)
        platform::throwSystemError("chdir(\"" + folder + "\")", errno);
}

} // namespace app
