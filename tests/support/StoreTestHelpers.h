#pragma once
// What the store and store-tool tests share: Reg's operations on a path of the test's choosing
// (each call gets its own copy, as the launcher's callers do), listing a key's value names,
// reading a file whole, planting a file that is no database, and running a check as a user
// that root's privileges do not cover.
#include "platform/registry.h"
#include "store/Reg.h"
#include "tests/support/ReadResultPrinter.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace storetest
{

inline ReadResult readValue(const std::string &path, const std::string &name)
{
    std::string copy = path;
    return Reg::ReadKeyValue(copy, name);
}

inline void writeValue(const std::string &path, const std::string &name, const std::string &value)
{
    std::string copy = path;
    Reg::WriteKeyValue(copy, name, value);
}

inline void createKey(const std::string &path)
{
    std::string copy = path;
    Reg::CreateKeyPath(copy);
}

// The names of a key's values, in the store's order; empty when the key cannot be opened.
inline std::vector<std::string> valueNames(platform::RegKey root, const std::string &subKey)
{
    std::vector<std::string> names;
    platform::RegKey key = 0;
    if (platform::RegOpenKeyExA(root, subKey.c_str(), 0, platform::kKeyRead, &key))
        return names;
    for (std::uint32_t i = 0;; ++i) {
        char name[256];
        std::uint32_t length = sizeof name;
        if (platform::RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr))
            break;
        names.emplace_back(name, length);
    }
    platform::RegCloseKey(key);
    return names;
}

inline std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes a file that is no database at `path` and returns its bytes.
inline std::string writeNonDatabase(const std::string &path)
{
    const std::string garbage =
        "this is not a database, and it must stay as it is\n" + std::string(5000, '\x7f');
    std::ofstream(path, std::ios::binary) << garbage;
    return garbage;
}

#ifndef _WIN32
inline int exitCodeOf(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kNoUnprivilegedUser = -2;

// Runs `body` in a child process that has dropped root (to "nobody", owning `ownFolder`), since
// root ignores permission bits. Returns the child's exit code, through which the body reports;
// kNoUnprivilegedUser when there is no user to drop to.
inline int asUnprivileged(const std::string &ownFolder, int (*body)())
{
    passwd *nobody = getpwnam("nobody");
    if (geteuid() == 0 && !nobody)
        return kNoUnprivilegedUser;
    if (geteuid() == 0 && chown(ownFolder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        return -3;
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            _exit(99);
        _exit(body());
    }
    return exitCodeOf(pid);
}
#endif

} // namespace storetest
