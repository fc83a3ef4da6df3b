#include "ClientSettings.h"

#include "GameSettings.h"
#include "platform/clientstart.h"
#include "platform/files.h"
#include "platform/registry.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace settings
{
namespace
{

using namespace platform;

// GameKeyPath below its root, HKEY_LOCAL_MACHINE.
std::string gameSubKey()
{
    return GameKeyPath.substr(GameKeyPath.find('\\') + 1);
}

ClientSettings storedSettings()
{
    ClientSettings settings;
    settings.keyPath = gameSubKey();
    RegKey key = 0;
    if (RegOpenKeyExA(kHkeyLocalMachine, settings.keyPath.c_str(), 0, kKeyRead, &key) != 0)
        return settings;
    settings.keyExists = true;
    std::vector<unsigned char> data(1 << 16);
    for (std::uint32_t index = 0;; ++index) {
        char name[16384];
        std::uint32_t nameLength = sizeof name, size = std::uint32_t(data.size()), type = 0;
        RegStatus status = RegEnumValueA(key, index, name, &nameLength, &type, data.data(), &size);
        if (status == kErrorMoreData) {
            data.resize(size);
            --index;
            continue;
        }
        if (status != kErrorSuccess)
            break;
        if (type != kRegSz)
            continue;
        std::string text(reinterpret_cast<const char *>(data.data()), size);
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        settings.values.emplace_back(std::string(name, nameLength), std::move(text));
    }
    RegCloseKey(key);
    return settings;
}

// Every value written, or false.
bool writeAll(const winebridge::Values &values)
{
    RegKey key = 0;
    if (RegCreateKeyA(kHkeyLocalMachine, gameSubKey().c_str(), &key) != 0)
        return false;
    bool ok = true;
    for (const auto &[name, text] : values)
        ok = RegSetValueExA(key, name.c_str(), 0, kRegSz,
                            reinterpret_cast<const unsigned char *>(text.data()),
                            std::uint32_t(text.size())) == 0 &&
             ok;
    RegCloseKey(key);
    return ok;
}

} // namespace

std::int64_t StartGameClient(const std::string &program, int windowStyle,
                             const std::function<void()> &whileWaiting)
{
    return platform::startGameClient(program, windowStyle, storedSettings(), whileWaiting);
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
        if (!readHandBackFile(taking) &&
            (!readHandBackFile(file) || !renameNoReplace(file, taking)))
            return;
        std::optional<std::string> text = readHandBackFile(taking);
        if (!text)
            return;
        std::optional<winebridge::Values> values = winebridge::decodeValues(*text);
        if (values && !writeAll(*values))
            return;                  // kept for the next start
        std::remove(taking.c_str()); // taken in; or damaged, and so never to be taken in
    }
}

} // namespace settings
