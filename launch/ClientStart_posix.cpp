// A Windows client on Linux: run by the Wine bridge, which takes the game settings key's values
// over a pipe on its standard input (never on a command line that another user can read) and
// answers on its standard output once the client runs. The launcher waits for that answer, so
// that a failure ends Play with a message naming it.
#include "ClientStart.h"

#include "BridgeRun.h"
#include "ClientKey.h"
#include "StandbyBridge.h"
#include "WineLog.h"
#include "WineSetup.h"
#include "platform/process.h"

#include <chrono>

namespace launch
{

// Wine itself waits up to two minutes for a new prefix to be made.
constexpr auto kAnswerLimit = std::chrono::minutes(3);

std::int64_t StartGameClient(const std::string &program, int windowStyle,
                             const std::function<void()> &whileWaiting)
{
    if (!platform::isWindowsProgram(program))
        return platform::runCommandLine(program, windowStyle);
    const WineSetup wine = prepareWine(program);
    const ClientKey key = readClientKey(wine.madeIn);
    const std::string message =
        handOverMessage(program, windowStyle, wine.clientFolder, handBackFilePath(), key);
    // Wine's output goes to the log for as long as Wine and the client run, the launcher gone.
    const std::string keeper = wineLogKeeperBeside(wine.bridge);
    // The bridge that the warm-up started, when it was started just as this one would be.
    if (std::unique_ptr<StandbyBridge> standby = takeStandbyBridge(wine)) {
        const WineLog log(keeper, standby->takeOutput());
        if (log.kept()) {
            const BridgeOutcome outcome =
                handToBridge(standby->child(), message, kAnswerLimit, whileWaiting);
            return startedClient(outcome, wine, program, log);
        }
    }
    const WineLog log(keeper);
    const BridgeOutcome outcome = runBridge(wine, message, log.fd(), kAnswerLimit, whileWaiting);
    return startedClient(outcome, wine, program, log);
}

} // namespace launch
