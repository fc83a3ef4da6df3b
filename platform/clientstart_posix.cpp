// A Windows client on Linux: run by the Wine bridge, which takes the game settings key's values
// over a pipe on its standard input (never on a command line that another user can read) and
// answers on its standard output once the client runs. The launcher waits for that answer, so
// that a failure ends Play with a message naming it.
#include "clientstart.h"
#include "handover/HandOver.h"
#include "packagearch.h"
#include "process.h"
#include "registry_sqlite.h"
#include "registry_sqlite_file.h"
#include "syserror.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{

constexpr const char *kBridgeVariable = "KRL_WINE_BRIDGE";
constexpr const char *kBridgeFileName = "kestrin-winebridge.exe";
constexpr const char *kHandBackFileName = "wine-handback";
constexpr const char *kWineLogFileName = "wine.log";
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

// The innermost drive_c in an absolute path whose parent Wine has made a prefix of; empty when
// there is none.
std::string prefixAbove(const std::string &path)
{
    if (!path.starts_with('/'))
        return {};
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

// Wine's output of this Play, for the player to read afterwards and for the failure message.
struct WineLog {
    int fd = -1;
    std::string path; // empty: an unnamed file that goes with the launcher
    ~WineLog()
    {
        if (fd >= 0)
            close(fd);
    }
    // The last of what Wine wrote.
    std::string tail() const
    {
        char buffer[1500];
        off_t size = lseek(fd, 0, SEEK_END);
        ssize_t got =
            pread(fd, buffer, sizeof buffer, std::max<off_t>(0, size - off_t(sizeof buffer)));
        return lastLines(std::string(buffer, std::size_t(std::max<ssize_t>(got, 0))));
    }
    std::string named() const
    {
        return path.empty() ? std::string() : "\nWine's output is in " + path;
    }
};

// $XDG_STATE_HOME/kestrin-launcher/wine.log, else ~/.local/state/kestrin-launcher/wine.log: made
// anew at each Play, owner-only, in a folder of the player's own that others cannot write (the
// store's check). Written under a name no one else knows and renamed into place, so that nothing
// planted under the log's name is followed. Without such a folder, an unnamed file.
void openWineLog(WineLog &log)
{
    std::string base;
    if (std::string state = environment("XDG_STATE_HOME"); state.starts_with('/'))
        base = state;
    else if (std::string home = environment("HOME"); home.starts_with('/'))
        base = home + "/.local/state";
    const std::string folder = base + "/kestrin-launcher";
    if (!base.empty() && checkStoreFolder(folder, true) == kErrorSuccess) {
        std::string temporary = folder + "/" + kWineLogFileName + ".XXXXXX";
        int fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd >= 0) {
            const std::string path = folder + "/" + kWineLogFileName;
            if (rename(temporary.c_str(), path.c_str()) == 0) {
                log.fd = fd;
                log.path = path;
                return;
            }
            unlink(temporary.c_str());
            close(fd);
        }
    }
    const char *tmp = std::getenv("TMPDIR");
    log.fd = open(tmp && *tmp == '/' ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (log.fd < 0)
        log.fd = open("/dev/null", O_RDWR | O_CLOEXEC);
}

struct Spawned {
    pid_t pid = 0;
    int error = 0;
};

// Runs `argv` with the given environment, its standard streams on the descriptors given, in a
// session of its own (the client does not go when the launcher's terminal or group does).
Spawned spawnWine(std::vector<std::string> argv, std::vector<std::string> env, int in, int out,
                  int err)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char *> rawArgv = environmentPointers(argv), rawEnv = environmentPointers(env);
    Spawned spawned;
    spawned.error = posix_spawn(&spawned.pid, argv[0].c_str(), &actions, &attributes,
                                rawArgv.data(), rawEnv.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

// Runs a Wine program to its end (at most a minute), its errors into the log; true when it ended
// with status 0. What it wrote on its standard output comes in `output`.
bool runsToSuccess(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                   int log, std::string &output)
{
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Pipe out;
    Spawned run = spawnWine(argv, env, in, out.write, log);
    close(in);
    out.closeWrite();
    if (run.error != 0)
        return false;
    fcntl(out.read, F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    auto drain = [&] {
        char buffer[4096];
        for (ssize_t got; (got = read(out.read, buffer, sizeof buffer)) > 0;)
            output.append(buffer, std::size_t(got));
    };
    while (waitpid(run.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            return false;
        }
        pollfd ready{out.read, POLLIN, 0};
        poll(&ready, 1, 20);
        drain();
    }
    drain();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// After Wine ended without the bridge's answer: whether that was for want of Wine's 32-bit part.
// Then Wine runs a program of its own (its command interpreter, 64-bit in a 64-bit prefix) but
// not the bridge, a 32-bit program, even with nothing to do (it answers that the hand-over did
// not arrive). Checked only after a failure: checking before every Play would cost a further
// Wine start each time (30 to 40 ms warm).
bool wineLacks32BitPart(const std::string &wine, const std::string &bridge,
                        const std::vector<std::string> &env, int log)
{
    std::string answer, ignored;
    runsToSuccess({wine, bridge}, env, log, answer);
    if (answer.starts_with(std::string(winebridge::FailedWord) + " "))
        return false; // the bridge ran
    return runsToSuccess({wine, "cmd", "/c", "exit", "0"}, env, log, ignored);
}

// What to do for want of Wine's 32-bit part: on Debian and alike, the commands, the i386
// architecture added first only where dpkg does not have it yet.
std::string wine32MissingText()
{
    std::string text = "Wine cannot run 32-bit programs, and the game and the launcher's Wine "
                       "bridge are 32-bit: install Wine's 32-bit part, wine32";
    const std::optional<std::vector<std::string>> foreign = dpkgForeignArchitectures();
    if (!foreign)
        return text + ".";
    const bool i386 = std::find(foreign->begin(), foreign->end(), "i386") != foreign->end();
    return text +
           " (on Debian and alike, as root: " + (i386 ? "" : "dpkg --add-architecture i386 && ") +
           "apt-get update && apt-get install wine32:i386). Then press Play VKR again.";
}

} // namespace

std::string winePrefixFor(const std::string &clientFolder)
{
    if (std::string named = environment("WINEPREFIX"); !named.empty())
        return named;
    // The folder as the player named it first: a link on the way (~/Games to another disk,
    // say) leaves its physical path outside the prefix.
    for (const std::string &path : {clientFolder, canonical(clientFolder)})
        if (std::string prefix = prefixAbove(path); !prefix.empty())
            return prefix;
    return {};
}

std::string namedWorkingFolder()
{
    const std::string pwd = environment("PWD");
    struct stat named, here;
    if (pwd.starts_with('/') && stat(pwd.c_str(), &named) == 0 && stat(".", &here) == 0 &&
        named.st_dev == here.st_dev && named.st_ino == here.st_ino)
        return pwd;
    return canonical(".");
}

std::string handBackFilePath()
{
    const std::string store = registryStorePath();
    if (store.empty())
        return {};
    const std::string folder = store.substr(0, store.rfind('/'));
    if (checkStoreFolder(folder, false) != kErrorSuccess)
        return {};
    return folder + "/" + kHandBackFileName;
}

void sweepHandBackLeftovers(const std::string &file)
{
    // A bridge ended while it wrote (its session killed, say) leaves its file under the random
    // name; a bridge that is writing renames its file within milliseconds.
    const std::size_t slash = file.rfind('/');
    const std::string folder = file.substr(0, slash), prefix = file.substr(slash + 1) + ".";
    DIR *entries = opendir(folder.c_str());
    if (!entries)
        return;
    const time_t old = time(nullptr) - 3600;
    while (dirent *entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 32 + 5 || !name.starts_with(prefix) ||
            !name.ends_with(".part") ||
            name.find_first_not_of("0123456789abcdef", prefix.size()) != prefix.size() + 32)
            continue;
        struct stat info;
        if (fstatat(dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_mtime < old)
            unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
}

std::optional<std::string> readHandBackFile(const std::string &path)
{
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

std::int64_t startGameClient(const std::string &program, int windowStyle,
                             const std::function<ClientSettings()> &readSettings,
                             const std::function<void()> &whileWaiting)
{
    if (!isWindowsProgram(program))
        return runCommandLine(program, windowStyle);

    const std::string wine = findWine(program);
    const std::string bridge = findBridge();
    const std::string folder = namedWorkingFolder();
    const std::string prefix = winePrefixFor(folder);

    // What the launcher changes for Wine and the client; the rest is as the launcher got it.
    std::vector<std::string> env = startEnvironment();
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

    // Wine's output goes to the log for as long as Wine and the client run, the launcher gone.
    WineLog log;
    openWineLog(log);
    Pipe input, answer;
    Spawned bridgeRun = spawnWine({wine, bridge}, env, input.read, answer.write, log.fd);
    if (bridgeRun.error != 0)
        throwSystemError("run " + wine + " " + bridge, bridgeRun.error);
    const pid_t pid = bridgeRun.pid;
    input.closeRead();
    answer.closeWrite();
    for (int fd : {input.write, answer.read})
        fcntl(fd, F_SETFL, O_NONBLOCK);

    // Hand the values over while reading the answer, until the bridge has answered or Wine has
    // ended without an answer. Wine's server may keep the pipe open for long after, so its end
    // is not waited for.
    SigpipeBlocked sigpipeBlocked;
    const std::string where = prefix.empty() ? made : prefix;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    std::size_t sent = 0;
    std::string reply;
    bool answerOpen = true, ended = false;
    int status = 0;
    while (reply.find('\n') == std::string::npos) {
        if (ended) {
            if (wineLacks32BitPart(wine, bridge, env, log.fd))
                throw MendableError(wine32MissingText() + log.named());
            std::string how = WIFEXITED(status)
                                  ? "exit status " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status));
            throw PlatformError("Wine could not run the bridge in the prefix " + where + " (" +
                                how + "): the prefix is not usable" + log.named() + "\n" +
                                log.tail());
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw PlatformError("Wine did not start " + program + " within three minutes (prefix " +
                                where + ")" + log.named());
        pollfd fds[2] = {{answerOpen ? answer.read : -1, POLLIN, 0}, {input.write, POLLOUT, 0}};
        poll(fds, 2, 50);
        if (input.write >= 0) {
            ssize_t put = write(input.write, message.data() + sent, message.size() - sent);
            if (put > 0)
                sent += std::size_t(put);
            if (sent == message.size() || (put < 0 && errno != EAGAIN))
                input.closeWrite(); // the end of the hand-over
        }
        ended = waitpid(pid, &status, WNOHANG) == pid;
        char buffer[4096];
        ssize_t got;
        while (answerOpen && (got = read(answer.read, buffer, sizeof buffer)) != -1) {
            answerOpen = got > 0;
            reply.append(buffer, std::size_t(std::max<ssize_t>(got, 0)));
        }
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
                        (line.starts_with(failed) ? line.substr(failed.size()) : line) +
                        log.named());
}

} // namespace platform
