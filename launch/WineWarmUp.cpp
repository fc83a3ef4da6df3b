#include "WineWarmUp.h"

#include "StandbyBridge.h"
#include "WineLog.h"
#include "WineSetup.h"
#include "platform/childprocess.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace launch
{
namespace
{

constexpr auto kServerLimit = std::chrono::seconds(30);
constexpr auto kRound = std::chrono::milliseconds(20);

// The idle class: the warm-up's reads wait for every other program's.
constexpr int kIoPriorityIdle = 3 << 13;
constexpr int kIoPriorityWhoProcess = 1;

// Where a wineserver listens for the prefix: under /tmp/.wine-UID as Wine has it, or under the
// folder of /tmp that Debian's Wine names in the prefix's "wineserver" file.
std::vector<std::string> serverSockets(const std::string &prefixFolder)
{
    struct stat folder {
    };
    if (stat(prefixFolder.c_str(), &folder) != 0)
        return {};
    char name[64];
    std::snprintf(name, sizeof name, "/server-%llx-%llx/socket",
                  static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    std::vector<std::string> sockets{"/tmp/.wine-" + std::to_string(getuid()) + name};
    std::string named;
    if (std::ifstream(prefixFolder + "/wineserver") >> named &&
        named.find('/') == std::string::npos)
        sockets.push_back("/tmp/" + named + name);
    return sockets;
}

bool answers(const std::string &socketPath)
{
    sockaddr_un address{};
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, socketPath.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// On Linux a thread's nice value and I/O priority are its own, and what it starts inherits
// them; the launcher's other threads keep theirs.
void lowerThisThreadsPriority()
{
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    (void)setpriority(PRIO_PROCESS, thread, 19);
    (void)syscall(SYS_ioprio_set, kIoPriorityWhoProcess, 0, kIoPriorityIdle);
}

bool runQuietly(const std::vector<std::string> &argv, const std::vector<std::string> &env)
{
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string ignored;
    const bool ran = platform::runsToSuccess(argv, env, null, ignored, kServerLimit);
    if (null >= 0)
        close(null);
    return ran;
}

} // namespace

bool wineServerRuns(const std::string &prefixFolder)
{
    for (const std::string &socketPath : serverSockets(prefixFolder))
        if (answers(socketPath))
            return true;
    return false;
}

std::string findWineServer(const std::string &wine)
{
    if (const char *named = std::getenv("WINESERVER"); named && *named)
        return platform::isRegularFile(named) ? named : "";
    if (const std::size_t slash = wine.rfind('/'); slash != std::string::npos)
        if (std::string beside = wine.substr(0, slash) + "/wineserver";
            platform::isRegularFile(beside))
            return beside;
    return platform::findOnPath("wineserver");
}

WineWarmUp::WineWarmUp(const std::string &program) : thread_([this, program] { run(program); }) {}

WineWarmUp::~WineWarmUp()
{
    std::unique_lock lock(mutex_);
    stopping_ = true;
    const bool end = startedServer_ && !kept_;
    lock.unlock();
    withdrawStandbyBridge();
    // The server ends every Wine program of the prefix, the warm-up's bridge run included.
    if (end)
        (void)runQuietly({server_, "-k"}, environment_);
    if (thread_.joinable())
        thread_.join();
    if (end)
        (void)runQuietly({server_, "-w"}, environment_);
}

void WineWarmUp::keep()
{
    kept_ = true;
}

bool WineWarmUp::startedServer()
{
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    return startedServer_;
}

bool WineWarmUp::offeredBridge()
{
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    return offeredBridge_;
}

void WineWarmUp::run(const std::string &program)
{
    if (!platform::isWindowsProgram(program))
        return;
    WineSetup wine;
    try {
        wine = prepareWine(program);
    } catch (const std::exception &) {
        return; // Play says what is missing
    }
    const std::string server = findWineServer(wine.wine);
    if (server.empty() || !platform::isRegularFile(wine.madeIn + "/system.reg"))
        return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        if (!wineServerRuns(wine.madeIn)) {
            // At the launcher's own priority: the client's every call to Wine goes through this
            // server, whose priority the launcher could not raise again. Wine's own lock decides
            // whose it is: the server exits with status 2, starting nothing, when one of the
            // prefix runs or came up meanwhile (the player's, or Play's), so two never serve one
            // prefix.
            startedServer_ =
                runQuietly({server, "-p" + std::to_string(kWarmServerSeconds)}, wine.environment);
            server_ = server;
            environment_ = wine.environment;
            if (!startedServer_)
                return;
        }
    }
    // On a thread of its own, whose low priority Wine's services inherit; the bridge for Play
    // and the client it starts keep the launcher's.
    if (startedServer_)
        std::thread([&] { warm({wine.wine, wine.bridge}); }).join();
    standBy(wine);
}

// Only where Wine's log has its keeper, which takes over the bridge's output from before Play.
void WineWarmUp::standBy(const WineSetup &wine)
{
    if (wineLogKeeperBeside(wine.bridge).empty())
        return;
    std::lock_guard lock(mutex_);
    if (stopping_ || kept_)
        return;
    try {
        offerStandbyBridge(std::make_unique<StandbyBridge>(wine));
        offeredBridge_ = true;
    } catch (const std::exception &) {
        // Play starts the bridge itself, and says what fails
    }
}

// The bridge with no hand-over answers that none came and ends, having brought up Wine's
// services in the prefix, which stay as long as the server.
void WineWarmUp::warm(const std::vector<std::string> &bridge)
{
    lowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    if (stopping_)
        return;
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const platform::Spawned spawned = platform::spawnInSession(bridge, environment_, in, out, out);
    for (int fd : {in, out})
        if (fd >= 0)
            close(fd);
    if (spawned.error != 0)
        return;
    lock.unlock();
    // Once Play has run and the launcher goes, the run is left to end by itself.
    while (waitpid(spawned.pid, nullptr, WNOHANG) == 0) {
        lock.lock();
        const bool leave = stopping_ && kept_;
        lock.unlock();
        if (leave)
            return;
        std::this_thread::sleep_for(kRound);
    }
}

} // namespace launch
