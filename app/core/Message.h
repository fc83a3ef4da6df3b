#pragma once
// A message to the player: a modal box with one OK button, with the information icon, the warning
// icon (for a switch that did only part of its work, or a failure that the player can mend, after
// which the launcher stays open) or none.
// Toolkit-free, so that both windows show the same texts, icons and captions.
#include <string>

namespace app
{

// The caption of every message box that is given no title of its own.
inline constexpr const char *ApplicationTitle = "Private VKR Client Launcher";

enum class MessageIcon { None, Information, Warning };

struct Message {
    std::string prompt;
    MessageIcon icon = MessageIcon::None;
    std::string caption = ApplicationTitle;
};

} // namespace app
