#pragma once
// What the panel load needs of a window: setting the combo's text, selecting an option, moving a
// slider. Each window (Qt, Win32) implements it over its own controls.
#include <string>

namespace settings
{

enum class Option { Option1, Option2, Option3, Option4, Option5, Option6 };
enum class Slider { Slider1, Slider2 };

class PanelView
{
public:
    virtual ~PanelView() = default;
    virtual void setComboText(const std::string &text) = 0;
    // Selects the option and clears its pair. An option that becomes selected raises its Click,
    // which writes (OptionClick); one that was selected already raises nothing.
    virtual void selectOption(Option option) = 0;
    // Moves the slider. A slider that takes a new position raises its Change (SliderChange).
    virtual void setSliderPosition(Slider slider, int position) = 0;
};

} // namespace settings
