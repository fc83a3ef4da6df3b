// A Windows client on Linux: run by the Wine bridge, which takes the game settings key's values
// over a pipe on its standard input (never on a command line that another user can read) and
// answers on its standard output once the client runs. The launcher waits for that answer, so
// that a failure ends Play with a message naming it.
#include "clientstart.h"
#include "process.h"
#include "registry_sqlite.h"
#include "syserror.h"
#include "winebridge/HandOver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform
{
namespace
{

constexpr const char *kBridgeVariable = "KRL_WINE_BRIDGE";
constexpr const char *kBridgeFileName = "kestrin-winebridge.exe";
constexpr const char *kHandBackFileName = "wine-handback";
// Wine itself waits up to two minutes for a new prefix to be made.
constexpr auto kAnswerLimit = std::chrono::minutes(3);

bool isWindowsProgram(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[2] = {};
    return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

bool isDirectory(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string canonical(const std::string &path)
{
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        throwSystemError("realpath " + path, errno);
    std::string result = resolved;
    std::free(resolved);
    return result;
}

// $WINE, else "wine" from PATH, as a program that can be run.
std::string findWine(const std::string &program)
{
    const std::string wine = environment("WINE").empty() ? "wine" : environment("WINE");
    if (wine.find('/') != std::string::npos) {
        if (access(wine.c_str(), X_OK) != 0)
            throw PlatformError("Wine is needed to run " + program + ", a Windows program, but " +
                                wine + " cannot be run: " + systemErrorText(errno));
        return wine;
    }
    const std::string path = environment("PATH");
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t colon = std::min(path.find(':', start), path.size());
        std::string folder = path.substr(start, colon - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + wine;
        if (isFile(candidate) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    throw PlatformError("Wine is needed to run " + program +
                        ", a Windows program, but it is not installed: no \"" + wine +
                        "\" on PATH");
}

// $KRL_WINE_BRIDGE, else beside the program, else where it is installed.
std::string findBridge()
{
    if (std::string named = environment(kBridgeVariable); !named.empty()) {
        if (!isFile(named))
            throw PlatformError("the Wine bridge is missing: " + named);
        return named;
    }
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, std::size_t(length)) : ".";
    folder = folder.substr(0, folder.rfind('/'));
    const std::string candidates[] = {folder + "/" + kBridgeFileName,
                                      folder + "/../lib/kestrin-launcher/" + kBridgeFileName};
    for (const std::string &candidate : candidates)
        if (isFile(candidate))
            return candidate;
    throw PlatformError(std::string("the Wine bridge ") + kBridgeFileName +
                        " is missing: it is neither in " + folder + " nor in " + folder +
                        "/../lib/kestrin-launcher");
}

void setVariable(std::vector<std::string> &env, const std::string &name, const std::string &value)
{
    std::erase_if(env, [&](const std::string &entry) { return entry.starts_with(name + "="); });
    env.push_back(name + "=" + value);
}

struct Pipe {
    int read = -1, write = -1;
    Pipe()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throwSystemError("pipe", errno);
        read = fds[0];
        write = fds[1];
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (read >= 0)
            close(read);
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0)
            close(write);
        write = -1;
    }
};

// A write to a pipe whose reader has gone must fail with EPIPE, not end the launcher.
class SigpipeBlocked
{
public:
    SigpipeBlocked()
    {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_);
    }
    ~SigpipeBlocked()
    {
        timespec none{};
        while (sigtimedwait(&pipeSignal_, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

private:
    sigset_t pipeSignal_, previous_;
};

std::string lastLines(const std::string &text)
{
    std::string tail = text.size() > 1500 ? text.substr(text.size() - 1500) : text;
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == ' '))
        tail.pop_back();
    return tail;
}

} // namespace

std::string winePrefixFor(const std::string &clientFolder)
{
    if (std::string named = environment("WINEPREFIX"); !named.empty())
        return named;
    // The innermost drive_c above the folder whose parent Wine has made a prefix of.
    std::string path = canonical(clientFolder);
    for (std::size_t at = path.rfind("/drive_c"); at != std::string::npos && at > 0;
         at = path.rfind("/drive_c", at - 1)) {
        std::size_t end = at + std::strlen("/drive_c");
        if (end != path.size() && path[end] != '/')
            continue;
        std::string prefix = path.substr(0, at);
        if (isDirectory(prefix + "/dosdevices") || isFile(prefix + "/system.reg"))
            return prefix;
    }
    return {};
}

std::string handBackFilePath()
{
    std::string store = registryStorePath();
    return store.substr(0, store.rfind('/') + 1) + kHandBackFileName;
}

std::int64_t startGameClient(const std::string &program, int windowStyle,
                             const std::function<ClientSettings()> &readSettings,
                             const std::function<void()> &whileWaiting)
{
    if (!isWindowsProgram(program))
        return runCommandLine(program, windowStyle);

    const std::string wine = findWine(program);
    const std::string bridge = findBridge();
    const std::string folder = canonical(".");
    const std::string prefix = winePrefixFor(folder);

    std::vector<std::string> env;
    for (char **entry = environ; *entry; ++entry)
        env.emplace_back(*entry);
    if (!prefix.empty())
        setVariable(env, "WINEPREFIX", prefix);
    const std::string made = prefix.empty() ? environment("HOME") + "/.wine" : prefix;
    if (!isFile(made + "/system.reg")) {
        // Wine makes the prefix now; without these it would ask about installing .NET and a
        // browser engine, which the client needs neither of.
        std::string overrides = environment("WINEDLLOVERRIDES");
        setVariable(env, "WINEDLLOVERRIDES",
                    "mscoree,mshtml=" + (overrides.empty() ? "" : ";" + overrides));
    }

    const ClientSettings settings = readSettings();
    winebridge::HandOver handOver;
    handOver.program = program;
    handOver.clientFolder = folder;
    handOver.windowStyle = windowStyle;
    handOver.handBackFile = handBackFilePath();
    handOver.keyPath = settings.keyPath;
    handOver.keyExists = settings.keyExists;
    handOver.values = settings.values;
    const std::string message = winebridge::encode(handOver);

    Pipe input, answer, errors;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.read, 0);
    posix_spawn_file_actions_adddup2(&actions, answer.write, 1);
    posix_spawn_file_actions_adddup2(&actions, errors.write, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the client does not go when the launcher's terminal or group does.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<std::string> argv{wine, bridge};
    std::vector<char *> rawArgv, rawEnv;
    for (auto &word : argv)
        rawArgv.push_back(word.data());
    rawArgv.push_back(nullptr);
    for (auto &entry : env)
        rawEnv.push_back(entry.data());
    rawEnv.push_back(nullptr);
    pid_t pid = 0;
    int error =
        posix_spawn(&pid, wine.c_str(), &actions, &attributes, rawArgv.data(), rawEnv.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throwSystemError("run " + wine + " " + bridge, error);
    input.closeRead();
    answer.closeWrite();
    errors.closeWrite();
    for (int fd : {input.write, answer.read, errors.read})
        fcntl(fd, F_SETFL, O_NONBLOCK);

    // Hand the values over while reading the answer and what Wine says, until the bridge has
    // answered or Wine has ended without an answer. Wine's server may keep the pipes open for
    // long after, so their end is not waited for.
    SigpipeBlocked sigpipeBlocked;
    const std::string where = prefix.empty() ? made : prefix;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    std::size_t sent = 0;
    std::string reply, wineSaid;
    bool answerOpen = true, errorsOpen = true, ended = false;
    int status = 0;
    auto drain = [](int fd, std::string &text, bool &open) {
        char buffer[4096];
        ssize_t got;
        while (open && (got = read(fd, buffer, sizeof buffer)) != -1) {
            open = got > 0;
            text.append(buffer, std::size_t(std::max<ssize_t>(got, 0)));
        }
        if (text.size() > 65536)
            text.erase(0, text.size() - 65536);
    };
    while (reply.find('\n') == std::string::npos) {
        if (ended) {
            std::string how = WIFEXITED(status)
                                  ? "exit status " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status));
            throw PlatformError("Wine could not run the bridge in the prefix " + where + " (" +
                                how + "): the prefix is not usable\n" + lastLines(wineSaid));
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw PlatformError("Wine did not start " + program + " within three minutes (prefix " +
                                where + ")");
        pollfd fds[3] = {{answerOpen ? answer.read : -1, POLLIN, 0},
                         {errorsOpen ? errors.read : -1, POLLIN, 0},
                         {input.write, POLLOUT, 0}};
        poll(fds, 3, 50);
        if (input.write >= 0) {
            ssize_t put = write(input.write, message.data() + sent, message.size() - sent);
            if (put > 0)
                sent += std::size_t(put);
            if (sent == message.size() || (put < 0 && errno != EAGAIN))
                input.closeWrite(); // the end of the hand-over
        }
        ended = waitpid(pid, &status, WNOHANG) == pid;
        drain(answer.read, reply, answerOpen);
        drain(errors.read, wineSaid, errorsOpen);
        if (whileWaiting)
            whileWaiting();
    }
    if (!ended) // reaped in the background, so that it never stays behind as a zombie
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    const std::string line = reply.substr(0, reply.find('\n'));
    if (line.starts_with(std::string(winebridge::StartedWord) + " "))
        return pid;
    const std::string failed = std::string(winebridge::FailedWord) + " ";
    throw PlatformError("the Wine bridge could not start " + program + ": " +
                        (line.starts_with(failed) ? line.substr(failed.size()) : line));
}

} // namespace platform
