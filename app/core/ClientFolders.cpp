#include "ClientFolders.h"

#include "GameClient.h"
#include "LauncherConfig.h"
#include "platform/files.h"
#include "platform/syserror.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace app
{
namespace
{

// Where to look, below the home folder, and how deep: a client installed in a prefix lies some
// four folders below it ("drive_c/Program Files (x86)/Maker/Game"), and a folder of prefixes
// adds one level, ~/Games two (a game's own prefix, as game managers make them, or the client
// folder itself one level down).
struct SearchRoot {
    const char *path;
    int depth;
};
const SearchRoot kRoots[] = {
    {"Games", 6},
    {".local/share/wineprefixes", 6},                            // one prefix per folder
    {".local/share/bottles/bottles", 6},                         // a game manager's prefixes
    {".var/app/com.usebottles.bottles/data/bottles/bottles", 6}, // the same, sandboxed
    {".PlayOnLinux/wineprefix", 6},                              // another manager's prefixes
};
constexpr int kWinePrefixDepth = 5; // ~/.wine, ~/.wine-anything

bool isFolder(const std::string &path)
{
    struct stat info {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class Walk
{
public:
    explicit Walk(std::set<std::string> &found) : found_(found) {}

    // Breadth first, so that a walk cut short by the entry budget has still looked at the
    // shallow folders of every root that came before.
    void from(const std::string &root, int maxDepth)
    {
        std::deque<std::pair<std::string, int>> queue{{root, 0}};
        while (!queue.empty() && read_ < MaxSearchEntries) {
            auto [folder, depth] = queue.front();
            queue.pop_front();
            DIR *dir = opendir(folder.c_str());
            if (!dir)
                continue;
            std::vector<std::string> subfolders;
            bool client = false;
            while (dirent *entry = readdir(dir)) {
                if (++read_ > MaxSearchEntries)
                    break;
                const char *name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                    continue;
                if (std::strcmp(name, ClientExecutable) == 0)
                    client = true;
                else if (depth < maxDepth && isRealFolder(folder, *entry) &&
                         !isWineSystemFolder(folder, name))
                    subfolders.push_back(folder + '/' + name);
            }
            closedir(dir);
            if (client && holdsClient(folder)) {
                // A client's own folders (its sounds, its pictures) hold no other client.
                char resolved[PATH_MAX];
                found_.insert(realpath(folder.c_str(), resolved) ? resolved : folder);
                continue;
            }
            for (std::string &sub : subfolders)
                queue.emplace_back(std::move(sub), depth + 1);
        }
    }

private:
    // A folder that is not a symbolic link: a prefix's dosdevices lead to the whole file system.
    static bool isRealFolder(const std::string &parent, const dirent &entry)
    {
        if (entry.d_type == DT_DIR)
            return true;
        if (entry.d_type != DT_UNKNOWN)
            return false;
        struct stat info {
        };
        return lstat((parent + '/' + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    // Wine's own system files, thousands of folders in every prefix.
    static bool isWineSystemFolder(const std::string &parent, const char *name)
    {
        return std::strcmp(name, "windows") == 0 &&
               parent.substr(parent.rfind('/') + 1) == "drive_c";
    }

    std::set<std::string> &found_;
    std::size_t read_ = 0;
};

} // namespace

bool holdsClient(const std::string &folder)
{
    return platform::isOrdinaryFile(folder + '/' + ClientExecutable);
}

std::vector<std::string> findClientFolders(const std::string &home)
{
    std::set<std::string> found;
    if (home.empty() || home[0] != '/')
        return {};
    Walk walk(found);
    // Wine's own prefixes first: ~/.wine is where a player's Windows programs usually are.
    std::vector<std::string> prefixes;
    if (DIR *dir = opendir(home.c_str())) {
        while (dirent *entry = readdir(dir)) {
            if (std::strncmp(entry->d_name, ".wine", 5) == 0 &&
                isFolder(home + '/' + entry->d_name))
                prefixes.push_back(home + '/' + entry->d_name);
        }
        closedir(dir);
    }
    std::sort(prefixes.begin(), prefixes.end());
    for (const std::string &prefix : prefixes)
        walk.from(prefix, kWinePrefixDepth);
    for (const SearchRoot &root : kRoots) {
        const std::string path = home + '/' + root.path;
        if (isFolder(path))
            walk.from(path, root.depth);
    }
    return {found.begin(), found.end()};
}

ClientFolderChoice chooseClientFolder()
{
    if (platform::isOrdinaryFile(ClientExecutable))
        return {ClientFolderChoice::Here, {}, {}};
    if (std::optional<std::string> remembered = rememberedFolder();
        remembered && holdsClient(*remembered))
        return {ClientFolderChoice::Found, *remembered, {}};
    const char *home = std::getenv("HOME");
    std::vector<std::string> found = findClientFolders(home ? home : "");
    if (found.size() == 1)
        return {ClientFolderChoice::Found, found.front(), {}};
    return {ClientFolderChoice::Ask, {}, std::move(found)};
}

void enterClientFolder(const std::string &folder)
{
    if (chdir(folder.c_str()) != 0)
        platform::throwSystemError("chdir(\"" + folder + "\")", errno);
}

} // namespace app
