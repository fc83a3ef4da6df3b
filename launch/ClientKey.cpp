/*
 * Gathers the store's key and the last hand-back of one Wine prefix into a ClientKey, then packs
 * it with the start's own data into the encoded message for the bridge.
 */
#include "ClientKey.h"

#include "LaunchFailure.h"
#include "StoreKey.h"
#include "settings/GameKey.h"

namespace launch
{

ClientKey readClientKey(const std::string &prefix)
{
    ClientKey key;
    key.keyPath = gameKeyBelowRoot();
    key.prefix = prefix;
    std::optional<winebridge::KeyTree> tree;
    // A key that is not found is no failure: `tree` then decides, and the ClientKey goes on with
    // keyExists false and an empty tree.
    const platform::RegStatus status = readStoreKey(tree);
    if (status != platform::kErrorSuccess && status != platform::kErrorFileNotFound)
        throw LaunchFailure("reading the game's settings for the client: " +
                            settings::StoreFailureText(status));
    key.keyExists = tree.has_value();
    if (tree)
        key.key = std::move(*tree);
    key.lastHandBack = lastHandBack(prefix);
    return key;
}

// Copies field by field, so a field added to HandOver keeps its default until it is set here too.
std::string handOverMessage(const std::string &program, int windowStyle,
                            const std::string &clientFolder, const std::string &handBackFile,
                            const ClientKey &key)
{
    winebridge::HandOver handOver;
    handOver.program = program;
    handOver.clientFolder = clientFolder;
    handOver.windowStyle = windowStyle;
    handOver.handBackFile = handBackFile;
    handOver.keyPath = key.keyPath;
    handOver.prefix = key.prefix;
    handOver.keyExists = key.keyExists;
    handOver.key = key.key;
    handOver.lastHandBack = key.lastHandBack;
    return winebridge::encode(handOver);
}

} // namespace launch
