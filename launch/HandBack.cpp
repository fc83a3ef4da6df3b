// What the bridge handed back after the client's run under Wine, taken into the store at the
// launcher's next start.
#include "ClientStart.h"
#include "StoreKey.h"

#include "handover/HandOver.h"
#include "platform/files.h"
#include "platform/ownfiles.h"
#include "platform/registry_sqlite.h"
#include "platform/registry_sqlite_file.h"

#include <cstdio>
#include <ctime>
#include <optional>

namespace launch
{
namespace
{

constexpr const char *kHandBackFileName = "wine-handback";

// Removes what bridges that ended while they wrote the hand-back left beside `file` (a session
// killed, say): files under the bridge's random names, "<file>.<32 hex digits>.part", an hour old
// or more. A bridge that is writing renames its file within milliseconds.
void sweepHandBackLeftovers(const std::string &file)
{
    const std::size_t slash = file.rfind('/');
    const std::string folder = file.substr(0, slash), prefix = file.substr(slash + 1) + ".";
    auto leftover = [&](const std::string &name) {
        return name.size() == prefix.size() + 32 + 5 && name.starts_with(prefix) &&
               name.ends_with(".part") &&
               name.find_first_not_of("0123456789abcdef", prefix.size()) == prefix.size() + 32;
    };
    platform::removeOldOwnFiles(folder, leftover, std::time(nullptr) - 3600);
}

} // namespace

std::string handBackFilePath()
{
    const std::string store = platform::registryStorePath();
    if (store.empty())
        return {};
    const std::string folder = store.substr(0, store.rfind('/'));
    if (platform::checkStoreFolder(folder, false) != platform::kErrorSuccess)
        return {};
    return folder + "/" + kHandBackFileName;
}

void TakeInHandedBackSettings()
{
    // Only in the store's own folder, once it has passed the store's check: elsewhere nothing is
    // handed back, and nothing there is taken.
    const std::string file = handBackFilePath();
    if (file.empty())
        return;
    sweepHandBackLeftovers(file);
    // Taken out of the bridge's way first: a file it hands back meanwhile waits for next time.
    // A file left from a start that could not take it in goes first, the newer one after it.
    // Only a file of the player's own is read or renamed, never one reached through a link; the
    // rename never replaces anything.
    const std::string taking = file + ".taking";
    for (int round = 0; round < 2; ++round) {
        if (!platform::readOwnFile(taking) &&
            (!platform::readOwnFile(file) || !platform::renameNoReplace(file, taking)))
            return;
        std::optional<std::string> text = platform::readOwnFile(taking);
        if (!text)
            return;
        std::optional<winebridge::HandBack> handBack = winebridge::decodeHandBack(*text);
        if (handBack && mirrorHandBack(*handBack) != platform::kErrorSuccess)
            return;                  // kept for the next start
        std::remove(taking.c_str()); // taken in; or damaged, and so never to be taken in
    }
}

} // namespace launch
