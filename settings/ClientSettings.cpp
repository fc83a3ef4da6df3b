#include "ClientSettings.h"

#include "GameKey.h"
#include "GameSettings.h"
#include "platform/clientstart.h"
#include "platform/files.h"
#include "platform/syserror.h"

#include <cstdio>
#include <optional>

namespace settings
{

std::int64_t StartGameClient(const std::string &program, int windowStyle,
                             const std::function<void()> &whileWaiting)
{
    // The key is read only when a client is to be handed it, through the same key as the rest.
    auto handOver = [] {
        platform::ClientSettings settings;
        settings.keyPath = GameKeyPath.substr(GameKeyPath.find('\\') + 1);
        const platform::RegStatus status = GameKey().readAll(settings.values);
        if (status != platform::kErrorSuccess && status != platform::kErrorFileNotFound)
            throw platform::PlatformError("reading the game's settings for the client: " +
                                          StoreFailureText(status));
        settings.keyExists = status == platform::kErrorSuccess;
        return settings;
    };
    return platform::startGameClient(program, windowStyle, handOver, whileWaiting);
}

void TakeInHandedBackSettings()
{
    // Only in the store's own folder, once it has passed the store's check: elsewhere nothing is
    // handed back, and nothing there is taken.
    const std::string file = platform::handBackFilePath();
    if (file.empty())
        return;
    platform::sweepHandBackLeftovers(file);
    // Taken out of the bridge's way first: a file it hands back meanwhile waits for next time.
    // A file left from a start that could not take it in goes first, the newer one after it.
    // Only a file of the player's own is read or renamed, never one reached through a link; the
    // rename never replaces anything.
    const std::string taking = file + ".taking";
    for (int round = 0; round < 2; ++round) {
        if (!platform::readHandBackFile(taking) &&
            (!platform::readHandBackFile(file) || !platform::renameNoReplace(file, taking)))
            return;
        std::optional<std::string> text = platform::readHandBackFile(taking);
        if (!text)
            return;
        std::optional<winebridge::Values> values = winebridge::decodeValues(*text);
        if (values && GameKey().writeAll(*values) != platform::kErrorSuccess)
            return;                  // kept for the next start
        std::remove(taking.c_str()); // taken in; or damaged, and so never to be taken in
    }
}

} // namespace settings
