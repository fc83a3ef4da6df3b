// The search of a player's home folder for the game client: where Wine and the game managers keep
// their prefixes, walked breadth first across all of them at once, bounded by the entries read.
#include "ClientFolders.h"
#include "GameClient.h"
#include "LauncherConfig.h"
#include "SearchMemory.h"
#include "SteamLibraries.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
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

// Wine's own system files, thousands of folders in every prefix.
bool isWineSystemFolder(const std::string &parent, const char *name)
{
    return std::strcmp(name, "windows") == 0 && parent.substr(parent.rfind('/') + 1) == "drive_c";
}

// A folder that is not a symbolic link: a prefix's dosdevices lead to the whole file system.
bool isRealFolder(const std::string &parent, const dirent &entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_UNKNOWN)
        return false;
    struct stat info {
    };
    return lstat((parent + '/' + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FolderStamp stampOf(const struct stat &info)
{
    auto nanoseconds = [](const timespec &time) {
        return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    return {info.st_dev, info.st_ino, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

// Reads up to `limit` entries of `folder`, or takes them from `memory` while its stamp stands;
// one already `visited` is not read.
FolderRead readFolder(const std::string &folder, std::size_t limit,
                      const std::set<std::pair<dev_t, ino_t>> &visited, const SearchMemory &memory)
{
    FolderRead result;
    result.done = true;
    struct stat info {
    };
    if (stat(folder.c_str(), &info) != 0)
        return result;
    result.exists = true;
    result.stamp = stampOf(info);
    if (visited.count(result.id()))
        return result;
    if (auto kept = memory.find(folder);
        kept != memory.end() && kept->second.stamp == result.stamp) {
        return kept->second; // whole: take() counts only what the budget has left
    }
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return result;
    result.opened = result.fresh = true;
    for (; result.count < limit; ++result.count) {
        const dirent *entry = readdir(dir);
        if (!entry) {
            result.whole = true;
            break;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ClientExecutable) == 0)
            result.client = result.count;
        else if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
                 isRealFolder(folder, *entry) && !isWineSystemFolder(folder, name))
            result.folders.emplace_back(result.count, name);
    }
    closedir(dir);
    return result;
}

class Walk
{
public:
    explicit Walk(const SearchMemory &memory) : memory_(memory)
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Folders' times are kept coarsely (to a tick of the clock, to two seconds on FAT): one
        // changed in the same tick as this walk read it may keep its time. Only folders last
        // changed well before the walk began are remembered.
        rememberBefore_ = std::int64_t(now.tv_sec - 2) * 1000000000 + now.tv_nsec;
    }

    // Breadth first over every root together, so that a walk cut short by the entry budget has
    // looked at the shallow folders of every root: a deep game install does not hide a prefix.
    // Each level's folders are read on several threads when there are many (the reading is
    // mostly the system's work, which then runs on several processors) and taken in their
    // order, so that what is found and where the budget ends are as read one by one.
    std::vector<std::string> from(const std::vector<std::string> &roots)
    {
        std::vector<std::string> level;
        for (const std::string &root : roots)
            if (isFolder(root))
                level.push_back(root);
        while (!level.empty() && read_ < MaxSearchEntries) {
            std::vector<FolderRead> reads = readLevel(level);
            std::vector<std::string> next;
            for (std::size_t i = 0; i < level.size() && read_ < MaxSearchEntries; ++i) {
                if (!reads[i].done)
                    reads[i] =
                        readFolder(level[i], MaxSearchEntries - read_ + 1, visited_, memory_);
                take(level[i], std::move(reads[i]), next);
            }
            level = std::move(next);
        }
        return {found_.begin(), found_.end()};
    }

    // What this walk read whole and may remember; and whether any of it was read anew (or the
    // memory holds folders that this walk no longer read), so that the memory has changed.
    const std::vector<std::pair<std::string, FolderRead>> &readWhole() const { return whole_; }
    bool memoryChanged() const { return fresh_ || whole_.size() != memory_.size(); }

private:
    static constexpr std::size_t kFoldersForThreads = 32;

    // The level's folders read ahead on up to four threads, in their order, while the entries
    // read stay within what the budget has left; those past it are left unread (not done).
    std::vector<FolderRead> readLevel(const std::vector<std::string> &level) const
    {
        std::vector<FolderRead> reads(level.size());
        const unsigned processors = std::thread::hardware_concurrency();
        if (level.size() < kFoldersForThreads || processors < 2)
            return reads;
        const std::size_t left = MaxSearchEntries - read_;
        std::atomic<std::size_t> nextFolder{0}, entriesRead{0};
        auto work = [&] {
            for (std::size_t i; entriesRead < left && (i = nextFolder++) < level.size();) {
                reads[i] = readFolder(level[i], left + 1, visited_, memory_);
                entriesRead += reads[i].count;
            }
        };
        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < std::min(processors, 4u); ++t)
            helpers.emplace_back(work);
        work();
        for (std::thread &helper : helpers)
            helper.join();
        return reads;
    }

    // A folder taken in as the walk meets it: the first visit of it counts its entries against
    // the budget (the entry past it ends the walk), finds the client there or queues its folders
    // for the next level.
    void take(const std::string &folder, FolderRead read, std::vector<std::string> &next)
    {
        if (!read.exists || !visited_.insert(read.id()).second || !read.opened)
            return;
        fresh_ = fresh_ || read.fresh;
        const std::size_t left = MaxSearchEntries - read_;
        const std::size_t taken = std::min(read.count, left);
        read_ = read.count > left ? MaxSearchEntries + 1 : read_ + read.count;
        std::vector<std::string> subfolders;
        for (const auto &[place, name] : read.folders)
            if (place < taken)
                subfolders.push_back(folder + '/' + name);
        const bool client = read.client && *read.client < taken;
        if (read.whole && (!read.fresh || read.stamp.modified < rememberBefore_))
            whole_.emplace_back(folder, std::move(read));
        if (client && holdsClient(folder)) {
            // A client's own folders (its sounds, its pictures) hold no other client.
            char resolved[PATH_MAX];
            found_.insert(realpath(folder.c_str(), resolved) ? resolved : folder);
            return;
        }
        std::sort(subfolders.begin(), subfolders.end());
        for (std::string &sub : subfolders)
            next.push_back(std::move(sub));
    }

    const SearchMemory &memory_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    std::set<std::string> found_;
    std::size_t read_ = 0;
    std::vector<std::pair<std::string, FolderRead>> whole_;
    bool fresh_ = false;
    std::int64_t rememberBefore_ = 0;
};

} // namespace

std::vector<std::string> findClientFolders(const std::string &home)
{
    if (home.empty() || home[0] != '/')
        return {};
    static const SearchMemory none;
    return Walk(none).from(searchRoots(home));
}

std::vector<std::string> findClientFolders(const std::string &home, const std::string &memoryFile)
{
    if (memoryFile.empty())
        return findClientFolders(home);
    if (home.empty() || home[0] != '/')
        return {};
    std::optional<std::string> kept = readSearchMemory(memoryFile);
    const SearchMemory memory = kept ? searchMemoryFrom(*kept) : SearchMemory();
    Walk walk(memory);
    std::vector<std::string> found = walk.from(searchRoots(home));
    if (walk.memoryChanged())
        keepSearchMemory(memoryFile, searchMemoryText(walk.readWhole()));
    return found;
}

} // namespace app
