#include "instance.h"
#include "registry_sqlite.h"
#include "registry_sqlite_file.h"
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

// The store's folder, made owner-only where it does not exist yet, when the store may use it: so
// that every launcher on one store takes one lock, whatever its environment says. Else
// $XDG_RUNTIME_DIR when it is the user's own and closed to others. Another user can neither make
// nor open a file in either (the lock file is made 0600).
std::string lockFolder()
{
    const std::string path = registryStorePath();
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!path.empty() && checkStoreFolder(folder, true) == kErrorSuccess)
        return folder;
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && isOwnPrivateFolder(runtime))
        return runtime;
    throw PlatformError("no folder of this user's own for the launcher's lock: neither the "
                        "settings store's folder \"" +
                        folder + "\" nor XDG_RUNTIME_DIR is the user's own and closed to others");
}

} // namespace

bool previousInstanceRunning()
{
    static const bool running = [] {
        // A lock on a file of the user's own: no other user can take it, it holds across network
        // namespaces, and it goes with the process however that ends. The descriptor stays open,
        // close-on-exec, until the process ends.
        const std::string path = lockFolder() + '/' + kLockFileName;
        const OwnLockFile own = openOwnLockFile(path);
        if (own.error)
            throwSystemError(std::string(own.call) + "(\"" + path + "\")", own.error);
        if (own.fd < 0)
            throw PlatformError("the launcher's lock file \"" + path + "\" is refused: it is " +
                                own.reason);
        const int fd = own.fd;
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
