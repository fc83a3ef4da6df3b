#include "process.h"
#include "syserror.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform
{
namespace
{

std::vector<std::string> &keptEnvironment()
{
    static std::vector<std::string> kept;
    return kept;
}
bool gEnvironmentKept = false;

std::vector<std::string> words(const std::string &commandLine)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < commandLine.size()) {
        std::size_t blank = commandLine.find(' ', start);
        if (blank == std::string::npos)
            blank = commandLine.size();
        if (blank > start)
            result.push_back(commandLine.substr(start, blank - start));
        start = blank + 1;
    }
    return result;
}

bool endsWithExe(const std::string &name)
{
    return name.size() > 4 && (name.compare(name.size() - 4, 4, ".exe") == 0 ||
                               name.compare(name.size() - 4, 4, ".EXE") == 0);
}

} // namespace

void keepStartEnvironment()
{
    keptEnvironment().clear();
    for (char **entry = environ; *entry; ++entry)
        keptEnvironment().emplace_back(*entry);
    gEnvironmentKept = true;
}

std::vector<std::string> startEnvironment()
{
    if (gEnvironmentKept)
        return keptEnvironment();
    std::vector<std::string> current;
    for (char **entry = environ; *entry; ++entry)
        current.emplace_back(*entry);
    return current;
}

std::vector<char *> environmentPointers(std::vector<std::string> &entries)
{
    std::vector<char *> pointers;
    for (std::string &entry : entries)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

bool isWindowsProgram(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char magic[2] = {};
    bool windows = read(fd, magic, 2) == 2 && magic[0] == 'M' && magic[1] == 'Z';
    close(fd);
    return windows;
}

std::int64_t runCommandLine(const std::string &commandLine, int windowStyle)
{
    std::vector<std::string> argv = words(commandLine);
    if (argv.empty())
        throw PlatformError("run \"" + commandLine + "\": empty command line");
    bool searchPath = true;
    if (endsWithExe(argv[0])) {
        std::string local = argv[0].find('/') == std::string::npos ? "./" + argv[0] : argv[0];
        if (isWindowsProgram(local)) {
            const char *wine = std::getenv("WINE");
            std::vector<std::string> wineArgv{wine && *wine ? wine : "wine", "start"};
            if (windowStyle == kShowMaximized)
                wineArgv.push_back("/max");
            wineArgv.push_back(argv[0]);
            wineArgv.insert(wineArgv.end(), argv.begin() + 1, argv.end());
            argv = wineArgv;
        } else {
            argv[0] = local;
            searchPath = false;
        }
    }

    std::vector<char *> raw;
    for (auto &word : argv)
        raw.push_back(word.data());
    raw.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the program does not go when the launcher's terminal or group does.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // The program gets the standard streams as the file actions leave them, and nothing else of
    // the launcher: not the browser engine's files, sockets and pipes, whose other ends would
    // keep the engine's helper processes alive as long as the program runs. Actions that set
    // descriptors 0 to 2 go before this one.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    std::vector<std::string> env = startEnvironment();
    std::vector<char *> envp = environmentPointers(env);
    pid_t pid = 0;
    int error = searchPath
                    ? posix_spawnp(&pid, raw[0], &files, &attributes, raw.data(), envp.data())
                    : posix_spawn(&pid, raw[0], &files, &attributes, raw.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throwSystemError("run \"" + commandLine + "\" (" + argv[0] + ")", error);
    // Reaped in the background, so that no finished program stays behind as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return pid;
}

} // namespace platform
