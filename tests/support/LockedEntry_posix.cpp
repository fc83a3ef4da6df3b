/*
 * Locks by the inode's immutable flag when run as root, else by taking the write bits off a
 * folder; how_ records which one worked, so the destructor undoes only that.
 */
#include "LockedEntry.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

bool setImmutable(const std::filesystem::path &path, bool on)
{
    // Without O_NONBLOCK, opening a fifo would wait here for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // SETFLAGS replaces the whole set, so the other flags read above are carried over.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

} // namespace

LockedEntry::LockedEntry(const std::filesystem::path &path) : path_(path)
{
    namespace fs = std::filesystem;
    if (geteuid() == 0) {
        if (setImmutable(path, true))
            how_ = How::Immutable;
    } else if (fs::is_directory(path)) {
        std::error_code error;
        fs::permissions(path,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
        if (!error)
            how_ = How::ReadOnlyFolder;
    }
}

LockedEntry::~LockedEntry()
{
    // A folder of mode 0775 is 0555 while held and 0755 afterwards: only the owner's write bit
    // returns.
    if (how_ == How::Immutable)
        setImmutable(path_, false);
    else if (how_ == How::ReadOnlyFolder)
        std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
}
