// What the parts of the store's file share: the store's folder, the lock files beside it, system
// errors as registry statuses, and SQLite's file: URIs.
#include "registry_sqlite_file.h"
#include "storefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

constexpr const char *kLockSuffix = ".lock";

RegStatus makeFolders(const std::string &folder)
{
    // The added slash ends the last component too, so the loop makes the folder itself: for /a/b
    // it calls mkdir on /a and then on /a/b. The search starts at 1 to skip the leading slash, and
    // a name that already exists is passed over.
    std::string path = folder + '/';
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return systemStatus(errno);
    return kErrorSuccess;
}

// The folder's details, made first where `create` asks for it and it is missing: 2 when it is
// missing and may not be made, else the failure, naming the folder.
RegStatus statFolder(const std::string &folder, bool create, struct stat *info)
{
    // Follows links, so a link to a folder is judged by the owner and mode of its target.
    if (stat(folder.c_str(), info) == 0)
        return kErrorSuccess;
    if (errno != ENOENT) {
        // Caught before systemStatus, which maps ENOTDIR to not found: a file standing where a
        // folder belongs would then look like a folder that is merely missing.
        if (errno == ENOTDIR)
            return RegStatus(kErrorAccessDenied, folder, kReasonNotAFolder);
        return RegStatus(systemStatus(errno), folder);
    }
    if (!create)
        return kErrorFileNotFound;
    if (RegStatus status = makeFolders(folder))
        return RegStatus(status, folder);
    // The first stat failed and filled in nothing, and checkStoreFolder judges owner and mode from
    // info even for a folder just made.
    if (stat(folder.c_str(), info) != 0)
        return RegStatus(systemStatus(errno), folder);
    return kErrorSuccess;
}

} // namespace

std::int32_t systemStatus(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return kErrorFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    // What opening with O_NOFOLLOW gives for a symbolic link, so a link is refused rather than
    // taken as missing.
    case ELOOP:
        return kErrorAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case ENOMEM:
        return kErrorOutOfMemory;
    default:
        return kErrorIoFailed;
    }
}

bool mayWrite(const std::string &path)
{
    // Looked up on each call: the layer's calls may be replaced at any time (xSetSystemCall).
    sqlite3_vfs *vfs = sqlite3_vfs_find("unix");
    sqlite3_syscall_ptr call =
        vfs && vfs->xGetSystemCall ? vfs->xGetSystemCall(vfs, "access") : nullptr;
    auto writable = call ? reinterpret_cast<int (*)(const char *, int)>(call) : &::access;
    return writable(path.c_str(), W_OK) == 0;
}

std::string sqliteUri(const std::string &path, const char *query)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // Bytes are taken unsigned so that both halves index digits within 0 to 15. A ? or # left as
    // it is would end the path, and a % would start an escape; a space, 0x20, becomes %20.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c))
            uri += char(c);
        else
            uri += {'%', digits[c >> 4], digits[c & 15]};
    }
    return uri + '?' + query;
}

RegStatus checkStoreFolder(const std::string &folder, bool create)
{
    struct stat info {
    };
    if (RegStatus status = statFolder(folder, create, &info))
        return status;
    // Whoever may write the folder may swap the store under the launcher.
    const char *reason = !S_ISDIR(info.st_mode)               ? kReasonNotAFolder
                         : info.st_uid != geteuid()           ? kReasonOtherOwner
                         : info.st_mode & (S_IWGRP | S_IWOTH) ? kReasonWritableByOthers
                                                              : nullptr;
    if (reason)
        return RegStatus(kErrorAccessDenied, folder, reason);
    return kErrorSuccess;
}

OwnLockFile openOwnLockFile(const std::string &path)
{
    OwnLockFile own;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info {
    };
    // Set before the branches, since a failure of either call can end in the one that records
    // errno; a failed fchmod overwrites it.
    own.call = fd < 0 ? "open" : "fstat";
    if (fd < 0 && errno == ELOOP) {
        own.reason = kReasonSymbolicLink;
    } else if (fd < 0 && (errno == EISDIR || errno == ENXIO)) {
        own.reason = kReasonNotRegular; // a folder; a socket
    } else if (fd < 0 || fstat(fd, &info) != 0) {
        own.error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        own.reason = kReasonNotRegular;
    } else if (info.st_uid != geteuid()) {
        own.reason = kReasonOtherOwner;
    } else if ((info.st_mode & 077) != 0 && fchmod(fd, 0600) != 0) {
        own.call = "fchmod";
        own.error = errno;
    } else {
        own.fd = fd;
        return own;
    }
    // Reached by each outcome but success. errno was saved above, so close cannot disturb it.
    if (fd >= 0)
        close(fd);
    return own;
}

std::string creationLockPath(const std::string &path)
{
    return path + kLockSuffix;
}

CreationLock::CreationLock(const std::string &path, int patienceMs, bool explain)
{
    const std::string file = creationLockPath(path);
    const OwnLockFile own = openOwnLockFile(file);
    fd_ = own.fd;
    if (fd_ < 0) {
        const std::int32_t status = own.error ? systemStatus(own.error) : kErrorAccessDenied;
        const bool named = explain && (own.error == 0 || std::strcmp(own.call, "fchmod") != 0);
        status_ = named ? RegStatus(status, file, own.reason) : RegStatus(status);
        return;
    }
    // Counts only the sleeps: with a patience of 2000 there are at most 100 of them and 101 tries,
    // with 0 a single try. An error other than EWOULDBLOCK ends the wait at once. On giving up,
    // fd_ stays open for the destructor to close.
    for (int waited = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += 20) {
        if (errno != EWOULDBLOCK || waited >= patienceMs) {
            const bool held = errno == EWOULDBLOCK;
            const std::int32_t status = held ? kErrorBusy : systemStatus(errno);
            status_ =
                explain ? RegStatus(status, file, held ? kReasonLockHeld : "") : RegStatus(status);
            return;
        }
        usleep(20000);
    }
}

CreationLock::~CreationLock()
{
    // The file stays at its name: were it removed, one process could hold a lock on the old file
    // while another locked a new one.
    if (fd_ >= 0)
        close(fd_); // and with it the lock
}

} // namespace platform
