/*
 * Runs one exchange with a bridge under Wine and turns its outcome into a task number or an
 * exception. runBridge starts the process and goes on in handToBridge, which also serves a bridge
 * that already runs; there the launcher polls until a line, the process's end or the limit comes
 * first, and records which in a BridgeOutcome. startedClient then judges that outcome, and its
 * exceptions carry the text that the player reads.
 */
#include "BridgeRun.h"

#include "LaunchFailure.h"
#include "WineLog.h"
#include "WineSetup.h"
#include "handover/HandOver.h"
#include "platform/childprocess.h"
#include "platform/packagearch.h"

#include <algorithm>

#include <sys/wait.h>

namespace launch
{
namespace
{

constexpr auto kRound = std::chrono::milliseconds(50);

// What to do for want of Wine's 32-bit part: on Debian and alike, the commands, the i386
// architecture added first only where dpkg does not have it yet.
std::string missing32BitPart()
{
    std::string text = "Wine cannot run 32-bit programs, and the game and the launcher's Wine "
                       "bridge are 32-bit: install Wine's 32-bit part, wine32";
    const std::optional<std::vector<std::string>> foreign = platform::dpkgForeignArchitectures();
    // Without dpkg's list there is no telling which commands fit this system, so the text names
    // the part and leaves the commands out.
    if (!foreign)
        return text + ". Then press Play VKR again.";
    const bool i386 = std::find(foreign->begin(), foreign->end(), "i386") != foreign->end();
    return text +
           " (on Debian and alike, as root: " + (i386 ? "" : "dpkg --add-architecture i386 && ") +
           "apt-get update && apt-get install wine32:i386). Then press Play VKR again.";
}

// Takes the raw wait status, not an exit code: on Linux, 256 reads as "exit status 1" and 9 as
// "signal 9".
std::string howItEnded(int status)
{
    return WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                             : "signal " + std::to_string(WTERMSIG(status));
}

} // namespace

BridgeOutcome runBridge(const WineSetup &wine, const std::string &message, int log,
                        std::chrono::milliseconds limit, const std::function<void()> &whileWaiting)
{
    platform::TalkingChild bridge({wine.wine, wine.bridge}, wine.environment, log);
    return handToBridge(bridge, message, limit, whileWaiting);
}

BridgeOutcome handToBridge(platform::TalkingChild &bridge, const std::string &message,
                           std::chrono::milliseconds limit,
                           const std::function<void()> &whileWaiting)
{
    bridge.hand(message);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    BridgeOutcome outcome;
    outcome.pid = bridge.pid();
    // The answer is looked at before the end, so a bridge that has answered and then ended counts
    // as Answered.
    while (bridge.answer().find('\n') == std::string::npos) {
        if (std::optional<int> status = bridge.endStatus()) {
            outcome.kind = BridgeOutcome::Kind::Ended;
            outcome.status = *status;
            return outcome;
        }
        // The outcome keeps its default kind, TimedOut, with the pid set. The limit is looked at
        // once a round, so the wait can overrun it by a round and whatever `whileWaiting` takes.
        if (std::chrono::steady_clock::now() > deadline)
            return outcome;
        bridge.exchange(kRound);
        if (whileWaiting)
            whileWaiting();
    }
    outcome.kind = BridgeOutcome::Kind::Answered;
    outcome.line = bridge.answer().substr(0, bridge.answer().find('\n'));
    return outcome;
}

std::int64_t startedClient(const BridgeOutcome &outcome, const WineSetup &wine,
                           const std::string &program, const WineLog &log)
{
    switch (outcome.kind) {
    case BridgeOutcome::Kind::Answered: {
        // The task number is the pid of the child started here; the rest of the answer line is not
        // read for it.
        if (outcome.line.starts_with(std::string(winebridge::StartedWord) + " "))
            return outcome.pid;
        const std::string failed = std::string(winebridge::FailedWord) + " ";
        const std::string &line = outcome.line;
        throw LaunchFailure("the Wine bridge could not start " + program + ": " +
                            (line.starts_with(failed) ? line.substr(failed.size()) : line) +
                            log.named());
    }
    case BridgeOutcome::Kind::Ended:
        // Asked first, since a missing 32-bit part can be mended and is thrown as such, while the
        // failure below blames the prefix.
        if (wineLacks32BitPart(wine, log.fd()))
            throw MendableLaunchFailure(missing32BitPart() + log.named());
        throw LaunchFailure("Wine could not run the bridge in the prefix " + wine.madeIn + " (" +
                            howItEnded(outcome.status) + "): the prefix is not usable" +
                            log.named() + "\n" + log.tail());
    case BridgeOutcome::Kind::TimedOut:
        break;
    }
    // Reached for TimedOut. The three minutes are fixed text, to be kept equal to kAnswerLimit in
    // ClientStart_posix.cpp.
    throw LaunchFailure("Wine did not start " + program + " within three minutes (prefix " +
                        wine.madeIn + ")" + log.named());
}

} // namespace launch
