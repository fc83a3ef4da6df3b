#include "WineSetup.h"

#include "LaunchFailure.h"
#include "PrefixWine.h"
#include "handover/HandOver.h"
#include "platform/childprocess.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/syserror.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>

namespace launch
{
namespace
{

constexpr const char *kBridgeVariable = "KRL_WINE_BRIDGE";
constexpr const char *kBridgeFileName = "kestrin-winebridge.exe";
constexpr auto kCheckLimit = std::chrono::seconds(60);

std::string chosenWine; // set once at start-up, before any Play

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

void setVariable(std::vector<std::string> &env, const std::string &name, const std::string &value)
{
    std::erase_if(env, [&](const std::string &entry) { return entry.starts_with(name + "="); });
    env.push_back(name + "=" + value);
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
        if (platform::isFolder(prefix + "/dosdevices") ||
            platform::isRegularFile(prefix + "/system.reg"))
            return prefix;
    }
    return {};
}

// Whether `wine` runs the bridge in `setup`'s prefix, asked once while the launcher runs when the
// answer is yes: the warm-up asks before Play does, and each asking is a Wine start (40 ms warm).
// A no is asked again at the next Play, after the player may have mended the Wine.
bool runsBridgeHere(const std::string &wine, const WineSetup &setup)
{
    static std::mutex lock;
    static std::set<std::vector<std::string>> passed;
    std::vector<std::string> asked{wine, setup.bridge};
    asked.insert(asked.end(), setup.environment.begin(), setup.environment.end());
    if (std::lock_guard held(lock); passed.count(asked))
        return true;
    const int log = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool runs = log >= 0 && runsBridge(wine, setup.bridge, setup.environment, log);
    if (log >= 0)
        close(log);
    if (runs) {
        std::lock_guard held(lock);
        passed.insert(std::move(asked));
    }
    return runs;
}

} // namespace

WineSetup prepareWine(const std::string &program)
{
    WineSetup setup;
    setup.clientFolder = platform::namedWorkingFolder();
    setup.prefix = winePrefixFor(setup.clientFolder);
    setup.madeIn = setup.prefix.empty() ? environment("HOME") + "/.wine" : setup.prefix;
    setup.environment = wineEnvironment(platform::startEnvironment(), setup.prefix,
                                        platform::isRegularFile(setup.madeIn + "/system.reg"));
    const std::string prefixWine = environment("WINE").empty() ? prefixWineFor(setup.prefix) : "";
    // A Wine missing is told before a bridge missing, the player's part before the package's.
    if (prefixWine.empty())
        setup.wine = findWine(program);
    setup.bridge = findBridge();
    if (!prefixWine.empty()) {
        // A runner without its 32-bit part, or a Proton's Wine that needs Steam's runtime around
        // it, gives way to the Wine that the player has installed.
        setup.wine = runsBridgeHere(prefixWine, setup) ? prefixWine : findWine(program);
    }
    return setup;
}

std::string findWine(const std::string &program)
{
    const std::string wine = environment("WINE").empty() ? "wine" : environment("WINE");
    if (wine.find('/') != std::string::npos) {
        if (int error = platform::whyNotRunnable(wine))
            throw LaunchFailure("Wine is needed to run " + program + ", a Windows program, but " +
                                wine + " cannot be run: " + platform::systemErrorText(error));
        return wine;
    }
    if (std::string found = platform::findOnPath(wine); !found.empty())
        return found;
    throw LaunchFailure("Wine is needed to run " + program +
                        ", a Windows program, but it is not installed: no \"" + wine +
                        "\" on PATH");
}

std::string findBridge()
{
    if (std::string named = environment(kBridgeVariable); !named.empty()) {
        if (!platform::isRegularFile(named))
            throw LaunchFailure("the Wine bridge is missing: " + named);
        return named;
    }
    const std::string folder = platform::programFolder();
    const std::string candidates[] = {folder + "/" + kBridgeFileName,
                                      folder + "/../lib/kestrin-launcher/" + kBridgeFileName};
    for (const std::string &candidate : candidates)
        if (platform::isRegularFile(candidate))
            return candidate;
    throw LaunchFailure(std::string("the Wine bridge ") + kBridgeFileName +
                        " is missing: it is neither in " + folder + " nor in " + folder +
                        "/../lib/kestrin-launcher");
}

std::string winePrefixFor(const std::string &clientFolder)
{
    if (std::string named = environment("WINEPREFIX"); !named.empty())
        return named;
    // The folder as the player named it first: a link on the way (~/Games to another disk,
    // say) leaves its physical path outside the prefix.
    for (const std::string &path : {clientFolder, platform::canonicalPath(clientFolder)})
        if (std::string prefix = prefixAbove(path); !prefix.empty())
            return prefix;
    return {};
}

std::vector<std::string> wineEnvironment(std::vector<std::string> env, const std::string &prefix,
                                         bool prefixMade)
{
    if (!prefix.empty())
        setVariable(env, "WINEPREFIX", prefix);
    if (!prefixMade) {
        std::string overrides = environment("WINEDLLOVERRIDES");
        setVariable(env, "WINEDLLOVERRIDES",
                    "mscoree,mshtml=" + (overrides.empty() ? "" : ";" + overrides));
    }
    return env;
}

void setChosenWine(const std::string &wine)
{
    chosenWine = wine;
}

std::string prefixWineFor(const std::string &prefix)
{
    if (!chosenWine.empty() && platform::whyNotRunnable(chosenWine) == 0)
        return chosenWine;
    return managerWineFor(prefix, environment("HOME")).wine;
}

bool runsBridge(const std::string &wine, const std::string &bridge,
                const std::vector<std::string> &environment, int log)
{
    std::string answer;
    (void)platform::runsToSuccess({wine, bridge}, environment, log, answer, kCheckLimit);
    return answer.starts_with(std::string(winebridge::FailedWord) + " ");
}

bool wineLacks32BitPart(const WineSetup &wine, int log)
{
    // Then Wine runs a program of its own (its command interpreter, 64-bit in a 64-bit prefix)
    // but not the bridge. Checked only after a failure: checking before every Play would cost a
    // further Wine start each time (30 to 40 ms warm).
    std::string ignored;
    if (runsBridge(wine.wine, wine.bridge, wine.environment, log))
        return false;
    return platform::runsToSuccess({wine.wine, "cmd", "/c", "exit", "0"}, wine.environment, log,
                                   ignored, kCheckLimit);
}

} // namespace launch
