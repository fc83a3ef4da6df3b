#include "ClientSettings.h"

#include "GameSettings.h"
#include "platform/clientstart.h"
#include "platform/files.h"
#include "platform/registry.h"

#include <cstdio>
#include <fstream>
#include <iterator>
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

// Every value written, in one commit, or none.
bool writeAll(const winebridge::Values &values)
{
    return RegSetTextValues(kHkeyLocalMachine, gameSubKey().c_str(), values) == 0;
}

} // namespace

std::int64_t StartGameClient(const std::string &program, int windowStyle,
                             const std::function<void()> &whileWaiting)
{
    return platform::startGameClient(program, windowStyle, storedSettings(), whileWaiting);
}

void TakeInHandedBackSettings()
{
    const std::string file = handBackFilePath();
    if (file.empty() || !isOrdinaryFile(file))
        return;
    // Taken out of the bridge's way first: a file it hands back meanwhile waits for next time.
    // A file left from a start that could not take it in goes first, the newer one after it.
    const std::string taking = file + ".taking";
    for (int round = 0; round < 2; ++round) {
        if (!isOrdinaryFile(taking) &&
            (!isOrdinaryFile(file) || std::rename(file.c_str(), taking.c_str()) != 0))
            return;
        std::ifstream in(taking, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        in.close();
        std::optional<winebridge::Values> values = winebridge::decodeValues(text);
        if (values && !writeAll(*values))
            return;                  // kept for the next start
        std::remove(taking.c_str()); // taken in; or damaged, and so never to be taken in
    }
}

} // namespace settings
