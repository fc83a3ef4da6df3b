/*
 * One loop over SoundRenameTable serves both directions by swapping from and to; the click
 * handlers drop its count and show a message, the other two return it.
 */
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
        // Caught row by row, so that a failure leaves the later rows their turn.
        try {
            std::string from = platform::nativePath(turnOff ? row.on : row.off);
            std::string to = platform::nativePath(turnOff ? row.off : row.on);
            // Turning off with all four renames made gives 4; the same call again gives 0.
            if (platform::renameNoReplace(from, to))
                ++renamed;
        } catch (...) {
            // a step that fails is skipped
        }
    }
    return renamed;
}

void switchSounds(bool turnOff, const ShowInformation &show)
{
    renameAll(turnOff);
    // An empty show throws std::bad_function_call, which ends here too.
    try {
        show(turnOff ? SoundsDisabledMessage : SoundsOnMessage, SoundSwitchTitle);
    } catch (...) {
    }
}

} // namespace

void Command1_Click(const ShowInformation &show)
{
    switchSounds(true, show);
}

void Command7_Click(const ShowInformation &show)
{
    switchSounds(false, show);
}

int TurnOffAllSound()
{
    return renameAll(true);
}
int TurnOnAllSound()
{
    return renameAll(false);
}

} // namespace extras
