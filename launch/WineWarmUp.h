#pragma once
// Wine brought up for a Windows client's prefix while the player looks at the window, so that
// Play finds it running. A cold bridge run spends nearly all its time (about 500 of 550 ms) on
// what the prefix's first Wine program brings up beside the wineserver, Wine's services and its
// desktop; a wineserver started alone saves next to nothing. So the warm-up starts the server,
// kept alive for a while, and runs the bridge once with nothing to do. Then it starts the bridge
// that Play hands the key to (StandbyBridge.h): a warm Play spends most of its time on Wine's
// start of the bridge.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace launch
{

struct WineSetup;

// How long the warmed wineserver stays once its last Wine program has ended.
inline constexpr int kWarmServerSeconds = 300;

class WineWarmUp
{
public:
    // Warms Wine for `program` in the working folder on a thread of its own. Nothing for a
    // native program, for Wine or the bridge missing (Play says so), and for a prefix that Wine
    // is yet to make (a lasting change that only Play makes). When the prefix's wineserver runs
    // already, that Wine is the player's own: only the bridge for Play is started in it.
    explicit WineWarmUp(const std::string &program);
    // Ends the bridge started for Play when Play has not taken it, and waits for it. Unless
    // kept, ends the Wine that the warm-up started (the wineserver and every Wine program of the
    // prefix: none of the player's own ran when it was started) and waits for it.
    ~WineWarmUp();
    WineWarmUp(const WineWarmUp &) = delete;
    WineWarmUp &operator=(const WineWarmUp &) = delete;

    // Play has run in the prefix: its client needs the Wine running, which stays.
    void keep();
    // Waits until the warm-up has done all it does: whether it started the prefix's wineserver.
    bool startedServer();
    // Waits likewise: whether it offered Play a bridge standing by.
    bool offeredBridge();

private:
    void run(const std::string &program);
    void warm(const std::vector<std::string> &bridge);
    void standBy(const WineSetup &wine);

    std::mutex mutex_;
    bool stopping_ = false, startedServer_ = false, offeredBridge_ = false;
    // Set without the lock, which the warm-up holds while its server starts: Play never waits.
    std::atomic<bool> kept_ = false;
    std::string server_;
    std::vector<std::string> environment_;
    std::thread thread_;
};

// Whether a wineserver answers on the socket of the prefix in `prefixFolder`.
bool wineServerRuns(const std::string &prefixFolder);

// The wineserver that goes with the Wine program `wine`: $WINESERVER, else the one beside it,
// else "wineserver" on PATH; empty when there is none.
std::string findWineServer(const std::string &wine);

} // namespace launch
