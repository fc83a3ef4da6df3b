// Play of a Windows client: through the Wine bridge (the launcher's own code, with the key's
// values handed over and written) against `wine start /max VKR.exe` alone (which hands the client
// nothing), warm (a wineserver running) and cold (none), in alternating runs. Warm, Play goes
// both ways: through the bridge that the launcher's warm-up started as its window showed, Play
// pressed 2 s later, and through a bridge started at the press (Play before the warm-up has got
// that far). A run lasts from the press until the client has read its settings: the Windows
// stand-in writes its report then.
// Last, cold Play as the player meets it: Wine warmed as the launcher does once its window shows,
// Play pressed 2 s later or at once, timed until the client's window shows.
//
//   build/bench/wine_play_bench [runs [parts]]   (on an X display; default 10 runs of each)
//
// `parts` names what is measured, by any of the words warm, cold, kept (warm, with the Wine kept
// with the client folder) and player (default all but kept),
// so that two builds can be compared part by part in runs of their own; KRL_WINE_BRIDGE, when
// set, names the bridge to play through instead of the one built beside the bench.
//
// The prefix is build/bench/wineprefix, made on the first run (not timed).
#include "Harness.h"
#include "bench/StoreSetUp.h"
#include "launch/ClientStart.h"
#include "launch/WineSetup.h"
#include "launch/WineWarmUp.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/windowlookup.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
extern char **environ;

namespace
{

int run(const std::string &commandLine)
{
    int status = std::system(commandLine.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Timing summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2],
            samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

using Clock = std::chrono::steady_clock;
// When Play is pressed after the window shows, as a player does at the soonest.
constexpr std::chrono::milliseconds kPressAfter(2000);
double msSince(Clock::time_point began)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// `wine start /max VKR.exe`, as Play ran a Windows client before the bridge, until it returns:
// start.exe has then created the client's process.
void wineStart()
{
    const char *argv[] = {"wine", "start", "/max", "VKR.exe", nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "wine", nullptr, nullptr, const_cast<char **>(argv), environ) != 0) {
        std::perror("wine");
        std::exit(1);
    }
    waitpid(pid, nullptr, 0);
}

// The launcher's own Play of the client; a Play that fails ends the bench with its message.
void startThroughBridge()
{
    try {
        launch::StartGameClient("VKR.exe", platform::kShowMaximized);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "Play failed: %s\n", failure.what());
        std::exit(1);
    }
}

struct Bench {
    fs::path folder, report;

    // How a run starts the client.
    enum Kind { WineStart, BridgeAlone, BridgeStandingBy, Kinds };

    // One Play: the time until the client's process runs (the bridge has answered, or start.exe
    // has returned), and until the client has read the key. The client ends at once after.
    // Through the bridge standing by, the launcher's warm-up has started it as the window showed
    // and Play is pressed kPressAfter later; alone, Play starts the bridge.
    std::pair<double, double> play(Kind kind)
    {
        fs::remove(report);
        fs::remove(launch::handBackFilePath());
        std::optional<launch::WineWarmUp> warmUp;
        if (kind == BridgeStandingBy) {
            warmUp.emplace("VKR.exe");
            if (!warmUp->offeredBridge()) {
                std::fprintf(stderr, "the warm-up offered no bridge\n");
                std::exit(1);
            }
            std::this_thread::sleep_for(kPressAfter);
            warmUp->keep();
        }
        const Clock::time_point began = Clock::now();
        if (kind == WineStart)
            wineStart();
        else
            startThroughBridge();
        const double started = msSince(began);
        if (!waitUntil([&] { return fs::exists(report); }, 60000)) {
            std::fprintf(stderr, "the client did not report\n");
            std::exit(1);
        }
        return {started, msSince(began)};
    }
    // Cold Play as the player meets it: no Wine running when the launcher starts, its warm-up
    // begun as the window shows, and Play pressed `pressAfter` later; against `wine start` from
    // a Wine that is not running. Timed from the press to the client's window.
    void playerCold(int runs, std::chrono::milliseconds pressAfter)
    {
        std::vector<double> toWindow[2];
        for (int i = 0; i < runs * 2; ++i) {
            const bool throughBridge = i % 2 == 0;
            std::system("wineserver -k 2>/dev/null; wineserver -w");
            std::optional<launch::WineWarmUp> warmUp;
            if (throughBridge)
                warmUp.emplace("VKR.exe");
            std::this_thread::sleep_for(pressAfter);
            const Clock::time_point pressed = Clock::now();
            if (throughBridge) {
                warmUp->keep();
                startThroughBridge();
            } else {
                wineStart();
            }
            if (!waitUntil([] { return platform::findTopLevelWindow("XKestrin Realm") != 0; },
                           60000)) {
                std::fprintf(stderr, "the client's window did not show (%s)\n",
                             throughBridge ? "Play" : "wine start");
                std::exit(1);
            }
            toWindow[throughBridge].push_back(msSince(pressed));
            settle();
        }
        const Timing bridge = summarise(toWindow[1]), start = summarise(toWindow[0]);
        std::printf("cold as the player meets it, Play pressed %lld ms after the window shows, "
                    "%d runs of each\n until the client's window shows\n",
                    static_cast<long long>(pressAfter.count()), runs);
        ::report("  Play, Wine warmed since the window showed", bridge);
        ::report("  wine start /max VKR.exe, no Wine running", start);
        std::printf("  ratio of the medians: %.2f%s\n", bridge.median / start.median,
                    pressAfter.count() > 0 ? " (target: 0.5 at most)" : "");
    }
    // Until the client has gone, outside the timed part.
    void settle()
    {
        waitUntil([] { return platform::findTopLevelWindow("XKestrin Realm") != 0; }, 2000);
        waitUntil([] { return platform::findTopLevelWindow("XKestrin Realm") == 0; }, 10000);
    }
};

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string parts = argc > 2 ? argv[2] : "warm cold player";
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "wine_play_bench needs an X display\n");
        return 2;
    }
    const fs::path work =
        fs::temp_directory_path() / ("krl-wine-bench-" + std::to_string(getpid()));
    Bench bench{work / "client", work / "client" / "report.txt"};
    fs::create_directories(bench.folder);
    fs::create_directories(work / "store");
    fs::copy_file(KRL_WINSTANDIN_PATH, bench.folder / "VKR.exe");
    setenv("KRL_STORE_DIR", (work / "store").c_str(), 1);
    setenv("KRL_WINE_BRIDGE", KRL_WINE_BRIDGE_PATH, 0);
    setenv("KRL_STANDIN_REPORT", bench.report.c_str(), 1);
    setenv("KRL_STANDIN_EXIT_MS", "0", 1);
    setenv("WINEPREFIX", KRL_BENCH_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    requireStored(settings::GameKey().fillFirstRun(), "the first-run fill");
    for (const std::string &name : {settings::Server1, settings::Server2, settings::Server3})
        requireStored(settings::GameKey().write(name, "203.0.113.7"), "the server address");
    if (!fs::exists(fs::path(KRL_BENCH_PREFIX) / "system.reg")) {
        std::printf("making the prefix %s\n", KRL_BENCH_PREFIX);
        run("WINEDLLOVERRIDES=mscoree,mshtml= wineboot -i >/dev/null 2>&1; wineserver -w");
        if (!fs::exists(fs::path(KRL_BENCH_PREFIX) / "system.reg")) {
            std::fprintf(stderr, "Wine could not make the prefix %s\n", KRL_BENCH_PREFIX);
            return 1;
        }
    }
    fs::current_path(bench.folder);

    const char *const kindNames[Bench::Kinds] = {"wine start /max VKR.exe alone",
                                                 "Play, the bridge started at the press",
                                                 "Play, the bridge standing by"};
    for (const std::string part : {"warm", "cold", "kept"}) {
        if (parts.find(part) == std::string::npos)
            continue;
        const bool cold = part == "cold";
        // Warm again, with the Wine kept with the client folder, as the chooser keeps a game
        // manager's: Play checks that it runs the bridge before it takes it.
        launch::setChosenWine(part == "kept" ? platform::findOnPath("wine") : "");
        // Cold, no warm-up has run: as the player meets it, below.
        const int kinds = cold ? Bench::BridgeStandingBy : Bench::Kinds;
        std::vector<double> started[Bench::Kinds], read[Bench::Kinds];
        if (!cold) { // a server kept running, and one Play untimed to bring up Wine's desktop
            run("wineserver -p"); // a server already running serves as well
            bench.play(Bench::BridgeAlone);
            bench.settle();
        }
        for (int i = 0; i < runs * kinds; ++i) {
            const auto kind = static_cast<Bench::Kind>(i % kinds);
            if (cold)
                run("wineserver -k 2>/dev/null; wineserver -w");
            auto [toStart, toRead] = bench.play(kind);
            started[kind].push_back(toStart);
            read[kind].push_back(toRead);
            bench.settle();
        }
        if (cold)
            std::printf("cold (no wineserver, no warm-up), %d runs of each\n", runs);
        else
            std::printf("warm (wineserver running)%s, %d runs of each; the warm-up's bridge "
                        "started as the window showed, Play pressed %lld ms later\n",
                        part == "kept" ? ", the Wine kept with the client folder" : "", runs,
                        static_cast<long long>(kPressAfter.count()));
        for (bool client : {false, true}) {
            auto &samples = client ? read : started;
            std::printf(client ? " until the client has read its settings\n"
                               : " until the client's process runs\n");
            const Timing start = summarise(samples[Bench::WineStart]);
            report(kindNames[Bench::WineStart], start);
            for (int kind = Bench::BridgeAlone; kind < kinds; ++kind) {
                const Timing bridge = summarise(samples[kind]);
                report(kindNames[kind], bridge);
                std::printf("    ratio of the medians: %.2f", bridge.median / start.median);
                if (!client && kind == kinds - 1)
                    std::printf(" (target: %s)", cold ? "0.5 at most" : "0.35 at most");
                std::printf("\n");
            }
        }
    }
    launch::setChosenWine({});
    // The client's window stays up long enough to be seen whenever the start has returned:
    // `start` may return only once the client is idle, its window shown, and under load 300 ms
    // had gone by then.
    setenv("KRL_STANDIN_EXIT_MS", "2000", 1);
    for (int pressAfterMs : {2000, 0})
        if (parts.find("player") != std::string::npos)
            bench.playerCold(runs, std::chrono::milliseconds(pressAfterMs));
    run("wineserver -k 2>/dev/null");
    fs::current_path(work.parent_path());
    fs::remove_all(work);
    return 0;
}
