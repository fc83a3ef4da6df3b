#include "SettingsPanel.h"

#include "GameSettings.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSlider>

namespace settings
{
std::optional<int> SliderPosition(const std::string &text)
{
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '3')
        return text[0] - '0';
    return std::nullopt;
}

SettingsPanel::SettingsPanel(const PanelControls &controls,
                             std::function<void(const std::function<void()> &)> guard,
                             QObject *parent)
    : QObject(parent), c_(controls)
{
    // An option writes when it becomes selected, by the player or by the load; one that was
    // selected already raises nothing.
    auto bindOption = [&](QRadioButton *option, const std::string &name, const char *text) {
        connect(option, &QRadioButton::toggled, this, [=](bool selected) {
            if (selected)
                guard([&] { WriteGameValue(name, text); });
        });
    };
    bindOption(c_.Option1, MUSIC, "ON");
    bindOption(c_.Option2, MUSIC, "OFF");
    bindOption(c_.Option3, WindowMode, "1");
    bindOption(c_.Option4, WindowMode, "0");
    bindOption(c_.Option5, ColorBPP, "32");
    bindOption(c_.Option6, ColorBPP, "16");

    // Without tracking, a slider's value changes only when a move is finished: a key, a click on
    // the track, the release of a dragged thumb, or a new value set by the load.
    auto bindSlider = [&](QSlider *slider, const std::string &name) {
        slider->setTracking(false);
        connect(slider, &QSlider::valueChanged, this, [=](int position) {
            guard([&] { WriteGameValue(name, std::to_string(position)); });
        });
    };
    bindSlider(c_.Slider1, Graphic);
    bindSlider(c_.Slider2, Network);

    // Only choosing an item of the list writes; typing and the load's text do not.
    connect(c_.Combo1, &QComboBox::activated, this, [=](int index) {
        if (index >= 0 && index <= 2)
            guard([&] { WriteGameValue(ScreenSize, std::to_string(index)); });
    });
}

void SettingsPanel::Load()
{
    static const char *const resolutions[] = {"800x600", "1024x768", "1280x1024"};
    ReadResult size = ReadGameValue(ScreenSize);
    for (int i = 0; i < 3; ++i)
        if (size == std::to_string(i))
            c_.Combo1->setEditText(resolutions[i]);

    auto selectPair = [](const ReadResult &stored, const char *first, QRadioButton *firstOption,
                         const char *second, QRadioButton *secondOption) {
        if (stored == first)
            firstOption->setChecked(true);
        else if (stored == second)
            secondOption->setChecked(true);
    };
    selectPair(ReadGameValue(WindowMode), "0", c_.Option4, "1", c_.Option3);
    selectPair(ReadGameValue(Music), "OFF", c_.Option2, "ON", c_.Option1);
    selectPair(ReadGameValue(ColorBPP), "32", c_.Option5, "16", c_.Option6);

    // No value (the key does not open) is position 0; a text that is no position leaves the
    // slider where it is.
    auto setSlider = [](QSlider *slider, const ReadResult &stored) {
        std::optional<int> position =
            stored.hasValue() ? SliderPosition(stored.text()) : std::optional<int>(0);
        if (position)
            slider->setValue(*position);
    };
    setSlider(c_.Slider2, ReadGameValue(Network));
    setSlider(c_.Slider1, ReadGameValue(Graphic));
}

} // namespace settings
