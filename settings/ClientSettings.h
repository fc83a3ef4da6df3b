#pragma once
// The game settings key on its way to a client that cannot read the launcher's store (on Linux,
// a Windows client run by Wine) and back from it.
#include <cstdint>
#include <functional>
#include <string>

namespace settings
{

// Starts the game client `program` of the working directory with a window style, handing it
// every value of the game settings key that the store holds. `whileWaiting` runs now and then
// while a Windows client is being started under Wine (making a new Wine prefix takes seconds).
// Throws PlatformError naming the failure when the client was not started.
std::int64_t StartGameClient(const std::string &program, int windowStyle,
                             const std::function<void()> &whileWaiting = {});

// Takes into the store the values that the client's key held when the client last ended under
// Wine, as the Wine bridge handed them back, creating the key where the store has none; a value
// that the client removed stays. Nothing when there is nothing handed back. Starts no Wine
// process; what cannot be taken in now is kept for the next start.
void TakeInHandedBackSettings();

} // namespace settings
