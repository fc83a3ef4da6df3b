#pragma once
// The game settings key on its way to a client that cannot read the launcher's store.
#include "handover/HandOver.h"

#include <optional>
#include <string>

namespace launch
{

// The key as the client is to find it.
struct ClientKey {
    std::string keyPath;     // below HKEY_LOCAL_MACHINE
    bool keyExists = false;  // the store holds the key (else nothing is handed over)
    winebridge::KeyTree key; // the key with its sub-keys, every value with its type
    std::string prefix;      // the Wine prefix it is handed to
    // What Wine held at the last hand-back from that prefix, when there was one.
    std::optional<winebridge::KeyTree> lastHandBack;
};

// The key as the store holds it, for the client in the Wine prefix `prefix`. A store without the
// key gives a key that does not exist; throws LaunchFailure when the store cannot be read, since
// the client would start with settings other than the player's.
[[nodiscard]] ClientKey readClientKey(const std::string &prefix);

// What the bridge is handed: where and how to start `program`, where to hand the key back
// (nowhere when empty), and the key.
std::string handOverMessage(const std::string &program, int windowStyle,
                            const std::string &clientFolder, const std::string &handBackFile,
                            const ClientKey &key);

} // namespace launch
