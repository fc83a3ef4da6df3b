#pragma once
// The sound switch: the client's two sound files and two sound folders are renamed away to turn
// its sounds off, and back to turn them on. The state lives in the names on disk alone.
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace extras
{

struct SoundRename {
    const char *on;  // the name while sounds are on
    const char *off; // the name while sounds are off
};

inline constexpr std::array<SoundRename, 4> SoundRenameTable{{
    {"StartImage\\Opening\\Intro.wav", "StartImage\\Opening\\Intro1.wav"},
    {"StartImage\\login\\CharacterSelect.wav", "StartImage\\login\\CharacterSelect1.wav"},
    {"image\\Sinimage\\Sound", "image\\Sinimage\\Sound1"},
    {"wav", "wav1"},
}};

inline constexpr const char *SoundSwitchTitle = "vKR Sound Remover";
inline constexpr const char *SoundsDisabledMessage = "All sounds has been disabled";
inline constexpr const char *SoundsOnMessage = "All sounds has been turned on";

// An entry that a press could not rename: its name as the platform writes it, and why.
struct SoundRenameFailure {
    std::string entry;
    std::string reason;
};

// What one press did. An entry whose old name is missing is in the state asked for already (the
// second press, or a client without it): it counts as neither renamed nor failed.
struct SoundSwitchReport {
    int renamed = 0;
    std::vector<SoundRenameFailure> notRenamed;
};

// Each tries the four renames in order, skipping every one that fails (new name taken, no
// access, in use) and going on with the next; what was renamed stays renamed.
SoundSwitchReport TurnOffAllSound();
SoundSwitchReport TurnOnAllSound();

enum class SoundMessageIcon { Information, Warning };

struct SoundMessage {
    std::string prompt;
    SoundMessageIcon icon = SoundMessageIcon::Information;
    std::string title = SoundSwitchTitle;
};

// The box after a press: the plain text with the information icon when nothing failed, else a
// warning that names each entry not renamed and why.
SoundMessage SoundSwitchMessage(bool turnedOff, const SoundSwitchReport &report);

// Shows the message; the window supplies it.
using ShowSoundMessage = std::function<void(const SoundMessage &message)>;

// "Turn off all sound" and "Turn on all sound": the four renames, then the message; a failure to
// show it is passed over.
void Command1_Click(const ShowSoundMessage &show);
void Command7_Click(const ShowSoundMessage &show);

} // namespace extras
