#pragma once
// Starting the game client with its settings.
#include "winebridge/HandOver.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform
{

// The game settings key as the client is to find it.
struct ClientSettings {
    std::string keyPath;       // below HKEY_LOCAL_MACHINE
    bool keyExists = false;    // the store holds the key (else nothing is handed over)
    winebridge::Values values; // every value of the key that the store holds
};

// Starts `program` (a file name in the working directory, no arguments) with a window style, as
// runCommandLine does, and returns its task number. Where the client cannot read the launcher's
// store, on Linux a Windows program run by Wine, the Wine bridge runs it: it writes `settings`
// into the client's view of Wine's registry, starts the client and, once the client has ended,
// hands the key's values back into handBackFilePath(). `settings` is asked for the key only then,
// and may throw PlatformError when the key cannot be read; elsewhere it is not called.
// `whileWaiting` runs about every 50 ms while the launcher waits for the bridge's answer.
// Throws PlatformError naming the failure (Wine or the bridge missing, the prefix unusable, a
// value that cannot be written) when the client was not started.
std::int64_t startGameClient(const std::string &program, int windowStyle,
                             const std::function<ClientSettings()> &settings,
                             const std::function<void()> &whileWaiting = {});

// Where the bridge hands the key's values back, for the launcher to take in at its next start;
// empty where the client reads the store itself.
std::string handBackFilePath();

// The Wine prefix for a client folder: WINEPREFIX when set; else the prefix whose drive_c holds
// the folder; else empty, Wine's default.
std::string winePrefixFor(const std::string &clientFolder);

} // namespace platform
