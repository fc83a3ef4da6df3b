#include "instance.h"
#include "registry_sqlite.h"
#include "syserror.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

constexpr const char *kLockFileName = "kestrin-launcher.lock";

// A folder where only this user can make or open files: owned by the user, no access for
// anyone else. Another user could otherwise open the lock file and hold its lock.
bool isOwnPrivateFolder(const std::string &folder)
{
    struct stat info {
    };
    return !folder.empty() && folder[0] == '/' && stat(folder.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The store's folder, made owner-only where it does not exist yet.
std::string storeFolder()
{
    std::string path = registryStorePath();
    std::string folder = path.substr(0, path.rfind('/'));
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0700); // one that exists stays as it is
        if (slash == std::string::npos)
            break;
    }
    return folder;
}

// $XDG_RUNTIME_DIR when it is the user's own, else the store's folder when that is; a folder that
// others may enter is never used.
std::string lockFolder()
{
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && isOwnPrivateFolder(runtime))
        return runtime;
    std::string folder = storeFolder();
    if (isOwnPrivateFolder(folder))
        return folder;
    throw PlatformError("no folder of this user's own for the launcher's lock: neither "
                        "XDG_RUNTIME_DIR nor \"" +
                        folder + "\" is owned by the user and closed to others");
}

} // namespace

bool previousInstanceRunning()
{
    static const bool running = [] {
        // A lock on a file of the user's own: no other user can take it, it holds across network
        // namespaces, and it goes with the process however that ends. The descriptor stays open,
        // close-on-exec, until the process ends.
        const std::string path = lockFolder() + '/' + kLockFileName;
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            throwSystemError("open(\"" + path + "\")", errno);
        struct stat info {
        };
        if (fstat(fd, &info) != 0)
            throwSystemError("fstat(\"" + path + "\")", errno);
        if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
            close(fd);
            throw PlatformError("the launcher's lock \"" + path +
                                "\" is not a file of this user's own");
        }
        if ((info.st_mode & 077) != 0 && fchmod(fd, 0600) != 0)
            throwSystemError("fchmod(\"" + path + "\")", errno);
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return false;
        int error = errno;
        close(fd);
        if (error != EWOULDBLOCK)
            throwSystemError("flock(\"" + path + "\")", error);
        return true;
    }();
    return running;
}

} // namespace platform
