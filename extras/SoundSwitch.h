#pragma once
// The sound switch: the client's two sound files and two sound folders are renamed away to turn
// its sounds off, and back to turn them on. The state lives in the names on disk alone.
#include <array>
#include <functional>
#include <string>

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

// Each tries the four renames in order, skipping every one that fails (old name missing, new
// name taken, no access). They return how many renames were made.
int TurnOffAllSound();
int TurnOnAllSound();

// Shows a message with the information icon under a title; the window supplies it.
using ShowInformation = std::function<void(const std::string &prompt, const std::string &title)>;

// "Turn off all sound" and "Turn on all sound": the four renames, each failure passed over, then
// the message whatever happened; a failure to show it is passed over too.
void Command1_Click(const ShowInformation &show);
void Command7_Click(const ShowInformation &show);

} // namespace extras
