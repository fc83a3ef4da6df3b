// Setting a damaged store of ours aside whole, with the files beside it, so that its place is free
// for a new one and not one of its bytes is lost.
#include "registry_sqlite_file.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat one {
    }, two{};
    return lstat(a.c_str(), &one) == 0 && lstat(b.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

// The time in UTC, as in 20261219-001502.
std::string utcStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// The name under which an earlier aside, cut short, linked the store `now`; empty when none.
std::string asideNameOf(const std::string &folder, const std::string &path, const StoreFile &now)
{
    DIR *entries = opendir(folder.c_str());
    if (!entries)
        return {};
    const std::string fileName = path.substr(path.rfind('/') + 1);
    const std::string prefix = fileName + kDamagedInfix;
    std::string found;
    while (dirent *entry = readdir(entries)) {
        const std::string name = entry->d_name;
        struct stat info {
        };
        if (name.compare(0, prefix.size(), prefix) == 0 &&
            lstat((folder + '/' + name).c_str(), &info) == 0 && info.st_dev == now.device &&
            info.st_ino == now.inode) {
            found = folder + '/' + name;
            break;
        }
    }
    closedir(entries);
    return found;
}

// Links the store and the files beside it to their names aside (the store's own name in *aside,
// found again where an earlier aside was cut short, else made from the time).
RegStatus linkAside(const std::string &folder, const std::string &path, const StoreFile &now,
                    std::string *aside)
{
    const std::string prefix = path + kDamagedInfix;
    *aside = asideNameOf(folder, path, now);
    for (int n = 0; aside->empty(); ++n) {
        std::string name = prefix + utcStamp() + (n ? "-" + std::to_string(n) : "");
        if (link(path.c_str(), name.c_str()) == 0)
            *aside = name;
        else if (errno != EEXIST)
            return systemStatus(errno);
    }
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const std::string from = path + suffix, to = *aside + suffix;
        if (link(from.c_str(), to.c_str()) != 0 && errno != ENOENT &&
            !(errno == EEXIST && sameFile(from, to)))
            return systemStatus(errno);
    }
    return kErrorSuccess;
}

// Removes the store's old names, once its new ones are safe in the folder open as `fd`.
RegStatus unlinkOldNames(int fd, const std::string &path)
{
    // The store's name first: with it gone, what is left beside it is never applied to the new
    // store (a creation removes it), and its bytes live on under the new names.
    RegStatus status = kErrorSuccess;
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        if (unlink((path + suffix).c_str()) != 0 && errno != ENOENT && !status)
            status = systemStatus(errno);
    if (fsync(fd) != 0 && !status)
        status = systemStatus(errno);
    return status;
}

} // namespace

RegStatus setAsideDamagedStore(const std::string &folder, const std::string &path,
                               const StoreFile &judged, std::string *setAsideAs)
{
    setAsideAs->clear();
    CreationLock lock(path, kLockPatienceMs);
    if (lock.status())
        return lock.status();
    StoreFile now = judgeStoreFile(path);
    if (now.kind != StoreFileKind::Ours || now.device != judged.device || now.inode != judged.inode)
        return kErrorSuccess; // set aside by another process, which may have made a new one
    std::string aside;
    if (RegStatus status = linkAside(folder, path, now, &aside))
        return status;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
        RegStatus status = systemStatus(errno);
        if (fd >= 0)
            close(fd);
        return status;
    }
    RegStatus status = unlinkOldNames(fd, path);
    close(fd);
    *setAsideAs = aside;
    return status;
}

} // namespace platform
