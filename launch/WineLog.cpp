/*
 * Gives Wine a place to write its output and reads the end of it back for a failure message. The
 * constructor opens the log, falling back to an unnamed file, and then, if a keeper is given,
 * starts it between Wine and the log. The descriptors it leaves set decide the rest: fd() prefers
 * the pipe, and tail() waits for the keeper only when there is one.
 */
#include "WineLog.h"

#include "platform/childprocess.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry_sqlite_file.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace launch
{
namespace
{

constexpr const char *kWineLogFileName = "wine.log";

std::string logFolder()
{
    std::string base;
    // A relative path is passed over like an unset one; with neither variable usable the result is
    // empty and the log has no name.
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        base = state;
    else if (const char *home = std::getenv("HOME"); home && *home == '/')
        base = std::string(home) + "/.local/state";
    return base.empty() ? base : base + "/kestrin-launcher";
}

} // namespace

WineLog::WineLog(const std::string &keeper, int wineOutput)
{
    const std::string folder = logFolder();
    if (!folder.empty() && platform::checkStoreFolder(folder, true) == platform::kErrorSuccess) {
        fd_ = platform::createOwnFileAs(folder, kWineLogFileName);
        if (fd_ >= 0)
            path_ = folder + "/" + kWineLogFileName;
    }
    if (fd_ < 0)
        fd_ = platform::createUnnamedFile();
    if (!keeper.empty())
        startKeeper(keeper, wineOutput);
    else if (wineOutput >= 0)
        close(wineOutput);
}

void WineLog::startKeeper(const std::string &keeper, int wineOutput)
{
    // Reading end first, writing end second. When Wine's pipe already exists, the second stays -1
    // and fd() names the log itself.
    int ends[2] = {wineOutput, -1};
    if (wineOutput < 0 && pipe2(ends, O_CLOEXEC) != 0)
        return;
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    const platform::Spawned run = platform::spawnInSession(
        {keeper, std::to_string(kLimit)}, platform::startEnvironment(), ends[0], fd_, nothing);
    if (nothing >= 0)
        close(nothing);
    // The members are still -1 here, so without a keeper Wine writes straight into the log.
    if (run.error != 0) {
        for (int end : ends)
            if (end >= 0)
                close(end);
        return;
    }
    // Ended in the background, so that it never stays behind as a zombie while the launcher runs.
    std::thread([pid = run.pid] { waitpid(pid, nullptr, 0); }).detach();
    pending_ = ends[0];
    pipe_ = ends[1];
}

WineLog::~WineLog()
{
    for (int fd : {fd_, pipe_, pending_})
        if (fd >= 0)
            close(fd);
}

std::string WineLog::tail() const
{
    // What Wine wrote before it ended, copied in by the keeper first (a second at most).
    int unread = 0;
    // FIONREAD counts the waiting bytes without taking them from the keeper; 100 rounds of 10 ms
    // make the second.
    for (int round = 0;
         pending_ >= 0 && round < 100 && ioctl(pending_, FIONREAD, &unread) == 0 && unread > 0;
         ++round)
        usleep(10000);
    std::string tail = platform::lastBytesOf(fd_, 1500);
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == ' '))
        tail.pop_back();
    return tail;
}

std::string wineLogKeeperBeside(const std::string &bridge)
{
    // "/opt/k/bridge.exe" gives "/opt/k/kestrin-wine-log". A name without a slash would give a
    // bare file name, looked up in the working folder, so it is refused below.
    const std::string keeper = bridge.substr(0, bridge.rfind('/') + 1) + "kestrin-wine-log";
    return bridge.find('/') != std::string::npos && platform::isRegularFile(keeper) &&
                   access(keeper.c_str(), X_OK) == 0
               ? keeper
               : std::string();
}

std::string WineLog::named() const
{
    return path_.empty() ? std::string() : "\nWine's output is in " + path_;
}

} // namespace launch
