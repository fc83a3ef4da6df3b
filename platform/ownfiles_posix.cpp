/*
 * Reads, clears out and creates files of the effective user. Reading and clearing out test an
 * entry's type and owner first, and neither follows a link in the last part of the name. The
 * functions that create files return an open descriptor, which the caller must close; lastBytesOf
 * can read the end of such a file back.
 */
#include "ownfiles.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

std::optional<std::string> readOwnFile(const std::string &path)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO. The checks
    // below use the descriptor, so they apply to the very file that is read.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    std::optional<std::string> text;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        info.st_nlink == 1) {
        text.emplace();
        char buffer[65536];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0)
            text->append(buffer, std::size_t(got));
        if (got < 0)
            text.reset();
    }
    close(fd);
    return text;
}

void removeOldOwnFiles(const std::string &folder,
                       const std::function<bool(const std::string &)> &wanted, std::time_t before)
{
    DIR *entries = opendir(folder.c_str());
    if (!entries)
        return;
    while (dirent *entry = readdir(entries)) {
        // The entries "." and ".." reach this call too; the regular-file test below drops them.
        if (!wanted(entry->d_name))
            continue;
        struct stat info;
        if (fstatat(dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_mtime < before)
            unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
}

int createOwnFileAs(const std::string &folder, const std::string &name)
{
    std::string temporary = folder + "/" + name + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    const std::string path = folder + "/" + name;
    // The descriptor refers to the file, not its name, so it stays valid after the rename.
    if (rename(temporary.c_str(), path.c_str()) == 0)
        return fd;
    unlink(temporary.c_str());
    close(fd);
    return -1;
}

int createUnnamedFile()
{
    const char *tmp = std::getenv("TMPDIR");
    int fd = open(tmp && *tmp == '/' ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : open("/dev/null", O_RDWR | O_CLOEXEC);
}

std::string lastBytesOf(int fd, std::size_t count)
{
    std::string buffer(count, '\0');
    off_t size = lseek(fd, 0, SEEK_END);
    // With 10 bytes and a count of 4, reading starts at 6; with 3 bytes it starts at 0 and the
    // buffer shrinks to 3.
    ssize_t got = pread(fd, buffer.data(), count, std::max<off_t>(0, size - off_t(count)));
    buffer.resize(std::size_t(std::max<ssize_t>(got, 0)));
    return buffer;
}

} // namespace platform
