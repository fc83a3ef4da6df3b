#pragma once
// What the store and store-tool tests share: Reg's operations on a path of the test's choosing
// (each call gets its own copy, as the launcher's callers do, and gives its status), listing a
// key's value names, reading a file whole, planting a file that is no database, and running a check
// as a user that root's privileges do not cover.
#include "platform/registry.h"
#include "store/Reg.h"
#include "tests/support/KeyListing.h"
#include "tests/support/ReadResultPrinter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include "tests/support/FaultyDisk.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace storetest
{

inline store::ReadResult readValue(const std::string &path, const std::string &name)
{
    std::string copy = path;
    return Reg::ReadKeyValue(copy, name);
}

inline platform::RegStatus writeValue(const std::string &path, const std::string &name,
                                      const std::string &value)
{
    std::string copy = path;
    return Reg::WriteKeyValue(copy, name, value);
}

inline platform::RegStatus createKey(const std::string &path)
{
    std::string copy = path;
    return Reg::CreateKeyPath(copy);
}

// The names of a key's values, in the store's order; empty when the key cannot be opened.
inline std::vector<std::string> valueNames(platform::RegKey root, const std::string &subKey)
{
    std::vector<std::string> names;
    for (const StoredValue &value : listValues(root, subKey).value_or(std::vector<StoredValue>{}))
        names.push_back(value.name);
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

// Damages a store's indexes as a bad disk or a broken program may: the two indexes of the keys
// swap places, so that each is a sound tree holding the other's entries. A look-up by path then
// finds nothing, and an insert would add a second key of the same name. quick_check passes such
// a file; integrity_check does not. True when the file ends up so.
inline bool damageIndexes(const std::string &store)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(store.c_str(), &db) != SQLITE_OK)
        return false;
    auto single = [&db](const std::string &sql) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        std::string result = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)
                                 ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))
                                 : "(none)";
        sqlite3_finalize(stmt);
        return result;
    };
    const std::string unique =
        single("SELECT rootpage FROM sqlite_master WHERE name='sqlite_autoindex_keys_1'");
    const std::string byParent =
        single("SELECT rootpage FROM sqlite_master WHERE name='keys_by_parent'");
    const std::string swap =
        "PRAGMA writable_schema=ON; UPDATE sqlite_master SET rootpage=" + byParent +
        " WHERE name='sqlite_autoindex_keys_1';" + "UPDATE sqlite_master SET rootpage=" + unique +
        " WHERE name='keys_by_parent'; PRAGMA writable_schema=OFF;";
    bool swapped = sqlite3_exec(db, swap.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!swapped || sqlite3_open(store.c_str(), &db) != SQLITE_OK)
        return false;
    bool damaged = single("PRAGMA quick_check") == "ok" && single("PRAGMA integrity_check") != "ok";
    sqlite3_close(db);
    return damaged;
}

// Starts this test program again with `args` (a mode of its own main), its output to `stdoutFd`
// or nowhere, in `env` or this process's environment.
inline pid_t spawnSelf(const std::vector<std::string> &args, int stdoutFd = -1,
                       const std::vector<std::string> *env = nullptr)
{
    // Started through /proc/self/exe, which names this program even where a mount has hidden
    // the path it was started by (a tmpfs over /tmp, say, with the build tree below it).
    static const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argStrings{self};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    auto pointers = [](std::vector<std::string> &strings) {
        std::vector<char *> list;
        for (std::string &text : strings)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char *> argv = pointers(argStrings);
    std::vector<std::string> envStrings = env ? *env : std::vector<std::string>{};
    std::vector<char *> envp = pointers(envStrings);
    pid_t pid = 0;
    int error = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(),
                            env ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

struct SelfRun {
    int exitCode;
    std::string out;
};

// spawnSelf, waiting for the end, with what the run printed.
inline SelfRun runSelf(const std::vector<std::string> &args,
                       const std::vector<std::string> *env = nullptr)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {-1, {}};
    pid_t pid = spawnSelf(args, fds[1], env);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, std::size_t(got));
    close(fds[0]);
    return {pid < 0 ? -1 : exitCodeOf(pid), out};
}

// The modes in which store tests start themselves again, as another program using the store
// would: "--writer PREFIX N" creates the test key and writes PREFIX0..PREFIX(N-1), printing each
// index once its write returned (exit 1 at the first failure); "--check PREFIX N" exits 0 when
// all of those read back; "--statuses" prints the statuses of opening the test key, creating it
// and writing a value to its root. Returns -1 for arguments that are none of these.
inline int storeChildMain(int argc, char **argv)
{
    const std::string key = "HKEY_CURRENT_USER\\Software\\KestrinLauncherTests";
    const char *sub = "Software\\KestrinLauncherTests";
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode == "--writer" || mode == "--check") && argc == 4) {
        const std::string prefix = argv[2];
        const int count = std::atoi(argv[3]);
        // The writer goes to the store's own functions: their status is what acknowledges a
        // write (Reg's operations end with the close's status).
        platform::RegKey handle = 0;
        if (mode == "--writer") {
            if (platform::RegStatus status =
                    platform::RegCreateKeyA(platform::kHkeyCurrentUser, sub, &handle)) {
                std::fprintf(stderr, "creating the key: %d\n", status.code());
                return 1;
            }
        }
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(i), value = std::to_string(i);
            if (mode == "--check" && !(readValue(key, name) == value)) {
                std::fprintf(stderr, "%s does not read back\n", name.c_str());
                return 1;
            }
            if (mode == "--writer") {
                if (platform::RegStatus status = platform::RegSetValueExA(
                        handle, name.c_str(), 0, platform::kRegSz,
                        reinterpret_cast<const unsigned char *>(value.data()),
                        std::uint32_t(value.size()))) {
                    std::fprintf(stderr, "%s: %d\n", name.c_str(), status.code());
                    return 1;
                }
            }
            std::printf("%d\n", i);
            std::fflush(stdout);
        }
        return 0;
    }
    if (mode == "--statuses" && argc == 2) {
        platform::RegKey opened = 0, created = 0;
        platform::RegStatus read = platform::RegOpenKeyExA(platform::kHkeyCurrentUser, sub, 0,
                                                           platform::kKeyRead, &opened);
        platform::RegStatus create =
            platform::RegCreateKeyA(platform::kHkeyCurrentUser, sub, &created);
        const unsigned char data[] = "1";
        platform::RegStatus set = platform::RegSetValueExA(platform::kHkeyCurrentUser, "Probe", 0,
                                                           platform::kRegSz, data, 1);
        std::printf("read=%d create=%d set=%d\n", read.code(), create.code(), set.code());
        return 0;
    }
    return -1;
}

// Runs `body` in a child process in a mount namespace of its own, so that what it mounts is
// seen by it and its children only. 77 when there is no such namespace to be had (not root).
constexpr int kNoNamespace = 77;
inline int inMountNamespace(int (*body)(const std::string &), const std::string &argument)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
            _exit(kNoNamespace);
        _exit(body(argument));
    }
    return exitCodeOf(pid);
}

// The main of a store test program: one of the modes above, or the tests.
inline int storeTestsMain(int argc, char **argv)
{
    faultydisk::installFromEnvironment();
    if (int code = storeChildMain(argc, argv); code >= 0)
        return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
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
