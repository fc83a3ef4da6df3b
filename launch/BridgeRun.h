#pragma once
// The bridge's run under Wine: handed the key, started, waited for, and what its answer means.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace platform
{
class TalkingChild;
}

namespace launch
{

struct WineSetup;
class WineLog;

// How a run of the bridge came out, once it had answered or could not.
struct BridgeOutcome {
    enum class Kind { Answered, Ended, TimedOut } kind = Kind::TimedOut;
    std::int64_t pid = 0;
    std::string line; // the bridge's answer, when it answered
    int status = 0;   // Wine's wait status, when it ended without an answer
};

// Starts the bridge under Wine, its errors into `log`, and hands it `message` while reading its
// answer, until it has answered a line, or Wine has ended without one, or `limit` has passed.
// Wine's server may keep the pipe open for long after, so its end is not waited for.
// `whileWaiting` runs about every 50 ms meanwhile. Throws PlatformError when Wine cannot be run.
[[nodiscard]] BridgeOutcome runBridge(const WineSetup &wine, const std::string &message, int log,
                                      std::chrono::milliseconds limit,
                                      const std::function<void()> &whileWaiting);

// Hands a bridge already started its `message` (TalkingChild::hand), and waits as runBridge does.
[[nodiscard]] BridgeOutcome handToBridge(platform::TalkingChild &bridge, const std::string &message,
                                         std::chrono::milliseconds limit,
                                         const std::function<void()> &whileWaiting);

// The client's task number when the bridge started it; else throws LaunchFailure saying why not
// and what to do, with where Wine's output is.
std::int64_t startedClient(const BridgeOutcome &outcome, const WineSetup &wine,
                           const std::string &program, const WineLog &log);

} // namespace launch
