#pragma once
// Starting the game client with its settings.
#include "handover/HandOver.h"

#include <cstdint>
#include <functional>
#include <optional>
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

// Where the bridge hands the key's values back, for the launcher to take in at its next start: in
// the store's own folder, once that has passed the store's check. Empty where the client reads
// the store itself, and where there is no such folder: then nothing is handed back.
std::string handBackFilePath();

// Removes what bridges that ended while they wrote the hand-back left beside `file`: files of the
// player's own under the bridge's random names, an hour old or more. Nothing else is touched.
void sweepHandBackLeftovers(const std::string &file);

// The bytes of a hand-back file: only a regular file of the player's own with no other name,
// opened without following a link. Nothing for anything else, which is left as it is.
std::optional<std::string> readHandBackFile(const std::string &path);

// The Wine prefix for a client folder (an absolute path): WINEPREFIX when set; else the prefix
// whose drive_c holds the folder, looked for in the path as given before its physical path;
// else empty, Wine's default.
std::string winePrefixFor(const std::string &clientFolder);

// The working folder as the player named it: $PWD when it names the working folder (a shell
// keeps the path as typed, links and all), else its physical path.
std::string namedWorkingFolder();

} // namespace platform
