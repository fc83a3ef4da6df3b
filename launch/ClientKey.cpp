#include "ClientKey.h"

#include "LaunchFailure.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"

namespace launch
{

ClientKey readClientKey()
{
    ClientKey key;
    key.keyPath = settings::GameKeyPath.substr(settings::GameKeyPath.find('\\') + 1);
    const platform::RegStatus status = settings::GameKey().readAll(key.values);
    if (status != platform::kErrorSuccess && status != platform::kErrorFileNotFound)
        throw LaunchFailure("reading the game's settings for the client: " +
                            settings::StoreFailureText(status));
    key.keyExists = status == platform::kErrorSuccess;
    return key;
}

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
    handOver.keyExists = key.keyExists;
    handOver.values = key.values;
    return winebridge::encode(handOver);
}

} // namespace launch
