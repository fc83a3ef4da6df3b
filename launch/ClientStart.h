#pragma once
// Starting the game client with the game settings key, and taking in what a client under Wine
// handed back. On Windows the client reads the registry, the launcher's store, itself.
#include <cstdint>
#include <functional>
#include <string>

namespace launch
{

// Starts the game client `program` (a file name in the working directory, no arguments) with a
// window style, as platform::runCommandLine does, and returns its task number. A client that
// cannot read the launcher's store (on Linux, a Windows program run by Wine) is started by the
// Wine bridge, handed every value of the game settings key that the store holds; the key is read
// only then. The bridge is the one that the warm-up started (WineWarmUp.h) when it was started
// just as Play would start it and still waits, else one started now. `whileWaiting` runs about
// every 50 ms while the launcher waits for the bridge's answer (making a new Wine prefix takes
// seconds). Throws (a LaunchFailure, or a PlatformError naming the call) when the client was not
// started: Wine or the bridge missing, Wine without its 32-bit part, the prefix unusable, a value
// that cannot be written.
std::int64_t StartGameClient(const std::string &program, int windowStyle,
                             const std::function<void()> &whileWaiting = {});

// Makes the store's game key what the client's key held when the client last ended under Wine,
// as the Wine bridge handed it back: values and sub-keys that the client deleted are deleted, and
// the hand-back is kept as the last one from its prefix. Nothing when there is nothing handed back.
// Starts no Wine process; what cannot be taken in now is kept for the next start.
void TakeInHandedBackSettings();

// Where the bridge hands the key's values back, for the launcher to take in at its next start: in
// the store's own folder, once that has passed the store's check. Empty where the client reads
// the store itself, and where there is no such folder: then nothing is handed back.
std::string handBackFilePath();

} // namespace launch
