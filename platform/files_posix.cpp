#include "files.h"
#include "syserror.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

bool isOrdinaryFile(const std::string &name)
{
    struct stat info {
    };
    return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void deleteFile(const std::string &name)
{
    if (unlink(name.c_str()) != 0)
        throwSystemError("unlink(\"" + name + "\")", errno);
}

RenameResult renameEntry(const std::string &from, const std::string &to)
{
    // A plain rename() would replace an existing file or empty folder at the new name.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    const int error = errno;
    switch (error) {
    case ENOENT:
    case ENOTDIR: // a folder on the way is a file: the entry is not there either
        return {RenameResult::Missing, {}};
    case EEXIST:
        return {RenameResult::NameTaken, {}};
    default:
        return {RenameResult::Failed, systemErrorText(error)};
    }
}

bool renameNoReplace(const std::string &from, const std::string &to)
{
    return renameEntry(from, to).kind == RenameResult::Renamed;
}

std::string nativePath(const std::string &backslashPath)
{
    std::string path = backslashPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace platform
