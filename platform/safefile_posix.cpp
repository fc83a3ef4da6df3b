#include "safefile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

WriteOutcome failed(const char *call, int error = errno)
{
    return {false, TargetKind::Missing, error, call};
}

struct Temporary {
    std::string path;
    int fd = -1;
};

// A new file beside `path`, of this user's own: O_EXCL makes it new, and O_NOFOLLOW refuses a
// link planted at its name.
Temporary createTemporary(const std::string &path, int *error)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
        Temporary temporary{folder + "." + base + "." + suffix + ".tmp"};
        temporary.fd = open(temporary.path.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (temporary.fd >= 0 || errno != EEXIST) {
            *error = errno;
            return temporary;
        }
    }
    *error = EEXIST;
    return {};
}

bool writeAll(int fd, const std::string &bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += std::size_t(wrote);
    }
    return true;
}

// Gives the temporary the name `path` where nothing is there.
WriteOutcome linkIntoPlace(const std::string &temporary, const std::string &path)
{
    int error = 0;
    if (link(temporary.c_str(), path.c_str()) == 0)
        return {true};
    if (errno == EEXIST)
        return {false, targetKind(path, &error)};
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return failed("link");
    // A file system without hard links.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return {true};
    return errno == EEXIST ? WriteOutcome{false, targetKind(path, &error)} : failed("renameat2");
}

// Puts the written temporary at `path`: replacing only a file of the user's own, else only
// where nothing is. link() and rename() act on the name itself, never on what a link there
// points to. The temporary's name is gone afterwards.
WriteOutcome moveIntoPlace(const std::string &temporary, const std::string &path, bool replace)
{
    int error = 0;
    const TargetKind now = targetKind(path, &error);
    const bool replacing = now == TargetKind::OwnFile && replace;
    if (!error && replacing && rename(temporary.c_str(), path.c_str()) == 0)
        return {true};
    WriteOutcome outcome = error                        ? failed("lstat", error)
                           : replacing                  ? failed("rename")
                           : now != TargetKind::Missing ? WriteOutcome{false, now}
                                                        : linkIntoPlace(temporary, path);
    unlink(temporary.c_str()); // after link(), the file's second name
    return outcome;
}

} // namespace

TargetKind targetKind(const std::string &path, int *error)
{
    *error = 0;
    struct stat info {
    };
    if (lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            *error = errno;
        return TargetKind::Missing;
    }
    if (S_ISLNK(info.st_mode))
        return TargetKind::Link;
    if (S_ISDIR(info.st_mode))
        return TargetKind::Folder;
    if (S_ISFIFO(info.st_mode))
        return TargetKind::Fifo;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return TargetKind::Device;
    if (!S_ISREG(info.st_mode))
        return TargetKind::Special;
    return info.st_uid == geteuid() ? TargetKind::OwnFile : TargetKind::OtherOwner;
}

WriteOutcome writeWholeFile(const std::string &path, const std::string &bytes, bool replace)
{
    int error = 0;
    TargetKind found = targetKind(path, &error);
    if (error)
        return failed("lstat", error);
    if (found != TargetKind::Missing && !(found == TargetKind::OwnFile && replace))
        return {false, found};
    Temporary temporary = createTemporary(path, &error);
    if (temporary.fd < 0)
        return failed("open", error);
    bool written = writeAll(temporary.fd, bytes);
    const char *call = written ? "fsync" : "write";
    written = written && fsync(temporary.fd) == 0;
    error = errno;
    if (close(temporary.fd) != 0 && written) {
        written = false;
        call = "close";
        error = errno;
    }
    if (written)
        return moveIntoPlace(temporary.path, path, replace);
    unlink(temporary.path.c_str());
    return failed(call, error);
}

} // namespace platform
