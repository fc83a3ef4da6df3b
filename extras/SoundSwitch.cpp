/*
 * Renames the sound entries one way or the other and turns the outcome into a message for the
 * player. Both directions go through renameAll, which walks the table and gathers failures in a
 * report. The click handlers turn that report into a message and hand it to the window's callback,
 * while the TurnOff and TurnOn functions return it as it is.
 */
#include "SoundSwitch.h"

#include "platform/files.h"

#include <cctype>

namespace extras
{
namespace
{

// The system's sentence as the tail of a line: "Access is denied." becomes "access is denied".
std::string asClause(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    // Lowered only when a small letter follows, so a text that opens with an abbreviation such as
    // "I/O" keeps its capital.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text.empty() ? "it could not be renamed" : text;
}

SoundSwitchReport renameAll(bool turnOff)
{
    SoundSwitchReport report;
    for (const SoundRename &row : SoundRenameTable) {
        const std::string from = platform::nativePath(turnOff ? row.on : row.off);
        const std::string to = platform::nativePath(turnOff ? row.off : row.on);
        // Caught per row, so an exception costs this entry alone and the remaining rows still get
        // their turn.
        try {
            platform::RenameResult result = platform::renameEntry(from, to);
            switch (result.kind) {
            case platform::RenameResult::Renamed:
                ++report.renamed;
                break;
            case platform::RenameResult::Missing:
                break;
            case platform::RenameResult::NameTaken:
                report.notRenamed.push_back(
                    {from, to + " exists as well, and both were left as they are"});
                break;
            case platform::RenameResult::Failed:
                report.notRenamed.push_back({from, asClause(result.reason)});
                break;
            }
        } catch (const std::exception &failure) {
            report.notRenamed.push_back({from, asClause(failure.what())});
        }
    }
    return report;
}

void switchSounds(bool turnOff, const ShowSoundMessage &show)
{
    // The renames are finished before the box is attempted, so a callback that throws loses the
    // message but leaves the names on disk as reported.
    const SoundMessage message = SoundSwitchMessage(turnOff, renameAll(turnOff));
    try {
        show(message);
    } catch (...) {
    }
}

} // namespace

SoundMessage SoundSwitchMessage(bool turnedOff, const SoundSwitchReport &report)
{
    // Failures alone decide the text, not the renamed count: a press that found all four entries
    // missing still gets the plain message.
    if (report.notRenamed.empty())
        return {turnedOff ? SoundsDisabledMessage : SoundsOnMessage};
    const std::string way = turnedOff ? "off" : "on";
    std::string prompt = "Some sounds could not be turned " + way + ". These were not renamed:\n\n";
    for (const SoundRenameFailure &failure : report.notRenamed)
        prompt += failure.entry + ": " + failure.reason + "\n";
    prompt += "\nEverything else has been turned " + way + ".";
    return {prompt, SoundMessageIcon::Warning};
}

void Command1_Click(const ShowSoundMessage &show)
{
    switchSounds(true, show);
}

void Command7_Click(const ShowSoundMessage &show)
{
    switchSounds(false, show);
}

SoundSwitchReport TurnOffAllSound()
{
    return renameAll(true);
}

SoundSwitchReport TurnOnAllSound()
{
    return renameAll(false);
}

} // namespace extras
