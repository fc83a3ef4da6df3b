#pragma once
// What the settings panel's handlers decide, for every window: which value and text each control
// writes, and what the panel load sets from each stored text. The windows only bind their
// controls to these.
#include "PanelView.h"
#include "platform/registry.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace settings
{

struct OptionWrite {
    const std::string &name;
    const char *text;
};

// Option1 writes MUSIC "ON", Option2 MUSIC "OFF", Option3 WindowMode "1", Option4 WindowMode "0",
// Option5 ColorBPP "32", Option6 ColorBPP "16".
OptionWrite OptionValue(Option option);
// The option that forms a pair with this one.
Option OptionPartner(Option option);
const std::string &SliderValueName(Slider slider); // Slider1: Graphic, Slider2: Network

// The combo's list, in its order; item i writes ScreenSize as the text of i.
inline constexpr std::array<const char *, 3> ResolutionItems{"800x600", "1024x768", "1280x1024"};

// The handlers: an option that became selected, a slider move that is finished (never while
// its thumb is dragged), an item chosen from the combo's list (typing chooses none). The first
// change of the run that cannot be stored tells the player why, through the message sink; a
// write-back of the panel load that fails tells nothing (start-up has said so already).
void OptionClick(Option option);
void SliderChange(Slider slider, int position);
void ComboClick(int index); // an index outside the list writes nothing

// Shows a message to the player (the window's message box under the application title).
using PanelMessageSink = std::function<void(const std::string &prompt)>;
void SetPanelMessageSink(PanelMessageSink sink);
// The message for a change that cannot be stored.
std::string UnstoredChangeMessage(platform::RegStatus status);

// The slider position that a stored text stands for: only "0" to "3" are positions.
std::optional<int> SliderPosition(const std::string &text);

// Reads the six values in order and sets each control from its text: exact texts select, any
// other text and no value leave the combo and the options; no value is slider position 0, a text
// that is no position leaves the slider.
void PanelLoad(PanelView &view);

} // namespace settings
