// The search of a player's home folder for the game client: where Wine and the game managers keep
// their prefixes, walked breadth first across all of them at once, bounded by the entries read.
#include "ClientFolders.h"
#include "GameClient.h"
#include "SteamLibraries.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace app
{
namespace
{

bool isFolder(const std::string &path)
{
    struct stat info {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folders below `parent` (not links), in name order.
std::vector<std::string> subfoldersOf(const std::string &parent)
{
    std::vector<std::string> folders;
    if (DIR *dir = opendir(parent.c_str())) {
        while (dirent *entry = readdir(dir)) {
            const std::string path = parent + '/' + entry->d_name;
            struct stat info {
            };
            if (entry->d_name[0] != '.' && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                folders.push_back(path);
        }
        closedir(dir);
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Where prefixes live, most specific first: a prefix named on its own is read at its shallow
// levels before a folder of games (~/Games) spends the budget on a game's own files. A folder met
// from two places (Heroic's prefixes are below ~/Games) is read once.
std::vector<std::string> searchRoots(const std::string &home)
{
    std::vector<std::string> roots;
    if (DIR *dir = opendir(home.c_str())) {
        while (dirent *entry = readdir(dir)) {
            if (std::strncmp(entry->d_name, ".wine", 5) == 0)
                roots.push_back(home + '/' + entry->d_name);
        }
        closedir(dir);
    }
    std::sort(roots.begin(), roots.end());
    for (const char *folder :
         {".local/share/wineprefixes", ".local/share/bottles/bottles",
          ".var/app/com.usebottles.bottles/data/bottles/bottles", ".PlayOnLinux/wineprefix"})
        roots.push_back(home + '/' + folder);
    for (const std::string &prefixes : subfoldersOf(home + "/Games/Heroic/Prefixes"))
        for (const std::string &prefix : subfoldersOf(prefixes))
            roots.push_back(prefix);
    for (const std::string &library : steamLibraries(home))
        for (const std::string &game : subfoldersOf(library + "/steamapps/compatdata"))
            roots.push_back(game + "/pfx");
    roots.push_back(home + "/Games");
    return roots;
}

class Walk
{
public:
    // Breadth first over every root together, so that a walk cut short by the entry budget has
    // looked at the shallow folders of every root: a deep game install does not hide a prefix.
    std::vector<std::string> from(const std::vector<std::string> &roots)
    {
        for (const std::string &root : roots)
            if (isFolder(root))
                queue_.push_back(root);
        while (!queue_.empty() && read_ < MaxSearchEntries) {
            std::string folder = std::move(queue_.front());
            queue_.pop_front();
            if (firstVisit(folder))
                read(folder);
        }
        return {found_.begin(), found_.end()};
    }

private:
    bool firstVisit(const std::string &folder)
    {
        struct stat info {
        };
        return stat(folder.c_str(), &info) == 0 &&
               visited_.emplace(info.st_dev, info.st_ino).second;
    }

    void read(const std::string &folder)
    {
        DIR *dir = opendir(folder.c_str());
        if (!dir)
            return;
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
            else if (isRealFolder(folder, *entry) && !isWineSystemFolder(folder, name))
                subfolders.push_back(folder + '/' + name);
        }
        closedir(dir);
        if (client && holdsClient(folder)) {
            // A client's own folders (its sounds, its pictures) hold no other client.
            char resolved[PATH_MAX];
            found_.insert(realpath(folder.c_str(), resolved) ? resolved : folder);
            return;
        }
        std::sort(subfolders.begin(), subfolders.end());
        for (std::string &sub : subfolders)
            queue_.push_back(std::move(sub));
    }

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

    std::deque<std::string> queue_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    std::set<std::string> found_;
    std::size_t read_ = 0;
};

} // namespace

std::vector<std::string> findClientFolders(const std::string &home)
{
    if (home.empty() || home[0] != '/')
        return {};
    return Walk().from(searchRoots(home));
}

} // namespace app
