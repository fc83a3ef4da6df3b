#include "SoundSwitch.h"

#include "platform/files.h"

namespace extras
{
namespace
{

int renameAll(bool turnOff)
{
    int renamed = 0;
    for (const SoundRename &row : SoundRenameTable) {
        std::string from = platform::nativePath(turnOff ? row.on : row.off);
        std::string to = platform::nativePath(turnOff ? row.off : row.on);
        if (platform::renameNoReplace(from, to))
            ++renamed;
    }
    return renamed;
}

} // namespace

int TurnOffAllSound()
{
    return renameAll(true);
}
int TurnOnAllSound()
{
    return renameAll(false);
}

} // namespace extras
