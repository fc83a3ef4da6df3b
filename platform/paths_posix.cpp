/*
 * Answers questions about paths from the file system, the environment and /proc. Nothing is
 * cached, so each call sees the state of that moment. Only canonicalPath throws by itself, and
 * namedWorkingFolder passes that on when it falls back to it.
 */
#include "paths.h"
#include "syserror.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

bool isFolder(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int whyNotRunnable(const std::string &path)
{
    return access(path.c_str(), X_OK) == 0 ? 0 : errno;
}

std::string canonicalPath(const std::string &path)
{
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        throwSystemError("realpath " + path, errno);
    std::string result = resolved;
    // realpath allocated this buffer with malloc, so it must go back through free.
    std::free(resolved);
    return result;
}

std::string namedWorkingFolder()
{
    const char *value = std::getenv("PWD");
    const std::string pwd = value ? value : "";
    struct stat named, here;
    // PWD is only a variable and may be out of date; equal device and inode numbers prove that it
    // still names the working folder.
    if (pwd.starts_with('/') && stat(pwd.c_str(), &named) == 0 && stat(".", &here) == 0 &&
        named.st_dev == here.st_dev && named.st_ino == here.st_ino)
        return pwd;
    return canonicalPath(".");
}

std::string programFolder()
{
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink adds no terminating null, so the length sets the end of the string.
    std::string path = length > 0 ? std::string(self, std::size_t(length)) : ".";
    // "/opt/app/run" gives "/opt/app"; "." has no slash and stays whole.
    return path.substr(0, path.rfind('/'));
}

std::string findOnPath(const std::string &name)
{
    const char *value = std::getenv("PATH");
    const std::string path = value ? value : "";
    // The <= lets an empty last entry count: for "/bin:" the second round starts at 5, the size,
    // and looks in ".".
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t colon = std::min(path.find(':', start), path.size());
        std::string folder = path.substr(start, colon - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        // A folder can pass the X_OK test as well, hence the check for a regular file.
        if (isRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return {};
}

} // namespace platform
