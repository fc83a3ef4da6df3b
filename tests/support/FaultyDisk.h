#pragma once
// A full disk, a disk that went bad and read-only media under the store, for every user. The
// faults are injected below SQLite, in the system calls that its own file layer (the "unix" VFS)
// makes and lets a program replace (xSetSystemCall): the store and SQLite above it run unchanged
// and meet the errors a real disk gives (ENOSPC, EIO, EROFS), and no mount is needed, so the cases
// run without root. The store asks that layer's access() whether it may write (mayWrite), so it
// tells injected read-only media as it tells a read-only mount. The tmpfs and read-only mounts of
// the store tests stay, for root, as the check on a real disk; the store's other file calls (its
// folder, its lock file) meet only those.
//
// A test asks for faults in its own process (fail, heal), or through the environment for the
// children it starts, which take them in when they start (installFromEnvironment):
//   KRL_FAULT_DISK_KIB=N  each folder is a disk of N KiB, its files counted in whole 4 KiB pages:
//                         a write that would grow them past it writes what fits and fails with
//                         ENOSPC, as a full disk does.
//   KRL_FAULT_EIO_AT=N    the N-th write of the process, and every one after it, fails with EIO.
//   KRL_FAULT_READ_ONLY=1 every disk is mounted read-only: a call that would change one fails with
//                         EROFS, and access() refuses W_OK, as on a read-only mount.
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace faultydisk
{

constexpr const char *kDiskKib = "KRL_FAULT_DISK_KIB";
constexpr const char *kEioAt = "KRL_FAULT_EIO_AT";
constexpr const char *kReadOnly = "KRL_FAULT_READ_ONLY";

namespace detail
{

struct Faults {
    long long diskBytes = -1;
    long eioAt = 0;
    long writes = 0;
    bool readOnly = false;
    bool installed = false;
    ssize_t (*write)(int, const void *, size_t) = nullptr;
    ssize_t (*pwrite)(int, const void *, size_t, off_t) = nullptr;
    ssize_t (*pwrite64)(int, const void *, size_t, off_t) = nullptr;
    int (*ftruncate)(int, off_t) = nullptr;
    int (*access)(const char *, int) = nullptr;
    int (*open)(const char *, int, int) = nullptr;
    int (*mkdir)(const char *, mode_t) = nullptr;
    int (*unlink)(const char *) = nullptr;
    int (*rmdir)(const char *) = nullptr;
    int (*fchmod)(int, mode_t) = nullptr;
};

inline Faults &faults()
{
    static Faults state;
    return state;
}

inline long long inPages(long long bytes)
{
    return (bytes + 4095) / 4096 * 4096;
}

// What the regular files of a folder take of its disk.
inline long long folderUse(const std::string &folder)
{
    long long used = 0;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            struct stat info {
            };
            if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode))
                used += inPages(info.st_size);
        }
        closedir(dir);
    }
    return used;
}

inline std::string folderOf(int fd)
{
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string file(path, std::size_t(length));
    return file.substr(0, file.rfind('/'));
}

// How many of `n` bytes written at `offset` go through: all of them, or what fits on the disk
// (errno ENOSPC when that is not all), or none from a bad disk (errno EIO, -1).
inline ssize_t passing(int fd, size_t n, off_t offset)
{
    Faults &f = faults();
    if (f.eioAt > 0 && ++f.writes >= f.eioAt) {
        errno = EIO;
        return -1;
    }
    struct stat info {
    };
    if (f.diskBytes < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ssize_t(n);
    const long long had = inPages(info.st_size), growth = inPages(offset + off_t(n)) - had;
    const long long room = f.diskBytes - folderUse(folderOf(fd));
    if (growth <= 0 || growth <= room)
        return ssize_t(n);
    const long long fits = std::max(0LL, had + std::max(0LL, room) - offset);
    errno = ENOSPC;
    return fits > 0 ? ssize_t(std::min<long long>(fits, (long long)n)) : -1;
}

// A write that goes through `passing`: short, or refused, as the disk has it.
template <typename Write> ssize_t faultyWrite(int fd, size_t n, off_t offset, Write write)
{
    const int before = errno;
    ssize_t allowed = passing(fd, n, offset);
    if (allowed < 0)
        return -1;
    const int why = errno;
    errno = before;
    ssize_t written = write(size_t(allowed));
    if (written == allowed && size_t(allowed) < n)
        errno = why; // what SQLite reads to tell a full disk from another failure
    return written;
}

inline ssize_t write(int fd, const void *data, size_t n)
{
    return faultyWrite(fd, n, lseek(fd, 0, SEEK_CUR),
                       [&](size_t count) { return faults().write(fd, data, count); });
}

inline ssize_t pwrite(int fd, const void *data, size_t n, off_t offset)
{
    return faultyWrite(fd, n, offset,
                       [&](size_t count) { return faults().pwrite(fd, data, count, offset); });
}

inline ssize_t pwrite64(int fd, const void *data, size_t n, off_t offset)
{
    return faultyWrite(fd, n, offset,
                       [&](size_t count) { return faults().pwrite64(fd, data, count, offset); });
}

inline int ftruncate(int fd, off_t size)
{
    struct stat info {
    };
    if (faults().diskBytes >= 0 && fstat(fd, &info) == 0 && size > info.st_size &&
        inPages(size) - inPages(info.st_size) > faults().diskBytes - folderUse(folderOf(fd))) {
        errno = ENOSPC;
        return -1;
    }
    return faults().ftruncate(fd, size);
}

// True, with errno EROFS, when the disks are read-only: what such a disk answers a change.
inline bool refusedAsReadOnly()
{
    if (!faults().readOnly)
        return false;
    errno = EROFS;
    return true;
}

inline int access(const char *path, int mode)
{
    return (mode & W_OK) && refusedAsReadOnly() ? -1 : faults().access(path, mode);
}

inline int open(const char *path, int flags, int mode)
{
    const bool changes = (flags & (O_WRONLY | O_RDWR | O_TRUNC)) ||
                         ((flags & O_CREAT) && faults().access(path, F_OK) != 0);
    return changes && refusedAsReadOnly() ? -1 : faults().open(path, flags, mode);
}

inline int mkdir(const char *path, mode_t mode)
{
    return refusedAsReadOnly() ? -1 : faults().mkdir(path, mode);
}

inline int unlink(const char *path)
{
    return refusedAsReadOnly() ? -1 : faults().unlink(path);
}

inline int rmdir(const char *path)
{
    return refusedAsReadOnly() ? -1 : faults().rmdir(path);
}

inline int fchmod(int fd, mode_t mode)
{
    return refusedAsReadOnly() ? -1 : faults().fchmod(fd, mode);
}

// Puts `replacement` in the place of the file layer's system call `name`, keeping the real one.
template <typename Call>
void replace(sqlite3_vfs *vfs, const char *name, Call &real, Call replacement)
{
    real = reinterpret_cast<Call>(vfs->xGetSystemCall(vfs, name));
    if (real)
        vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(replacement));
}

} // namespace detail

// Puts the seam in place, with no fault yet: every call goes straight through until `fail`.
inline void install()
{
    detail::Faults &f = detail::faults();
    sqlite3_vfs *vfs = sqlite3_vfs_find("unix");
    if (!vfs || !vfs->xSetSystemCall || f.installed)
        return;
    f.installed = true;
    detail::replace(vfs, "write", f.write, &detail::write);
    detail::replace(vfs, "pwrite", f.pwrite, &detail::pwrite);
    detail::replace(vfs, "pwrite64", f.pwrite64, &detail::pwrite64);
    detail::replace(vfs, "ftruncate", f.ftruncate, &detail::ftruncate);
    detail::replace(vfs, "access", f.access, &detail::access);
    detail::replace(vfs, "open", f.open, &detail::open);
    detail::replace(vfs, "mkdir", f.mkdir, &detail::mkdir);
    detail::replace(vfs, "unlink", f.unlink, &detail::unlink);
    detail::replace(vfs, "rmdir", f.rmdir, &detail::rmdir);
    detail::replace(vfs, "fchmod", f.fchmod, &detail::fchmod);
}

// The faults from now on, in this process: a disk of `diskKib` KiB (-1: as large as it is), EIO
// from the `eioAt`-th write on (0: never), every disk read-only where `readOnly` asks for it.
inline void fail(long long diskKib, long eioAt = 0, bool readOnly = false)
{
    install();
    detail::Faults &f = detail::faults();
    f.diskBytes = diskKib < 0 ? -1 : diskKib * 1024;
    f.eioAt = eioAt;
    f.readOnly = readOnly;
    f.writes = 0;
}

// The disk sound again.
inline void heal()
{
    fail(-1);
}

// The faults that the environment asks for; none when it asks for none. Call it first in main,
// before the store is used.
inline void installFromEnvironment()
{
    const char *disk = std::getenv(kDiskKib), *eio = std::getenv(kEioAt);
    const char *readOnly = std::getenv(kReadOnly);
    if (disk || eio || readOnly)
        fail(disk ? std::atoll(disk) : -1, eio ? std::atol(eio) : 0,
             readOnly && std::atoi(readOnly) != 0);
}

// What the files of a folder take of its disk, in KiB: a disk of that size has no room left.
inline long long usedKib(const std::string &folder)
{
    return detail::folderUse(folder) / 1024;
}

} // namespace faultydisk
