#include "SettingsPanel.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSlider>

namespace settings
{

SettingsPanel::SettingsPanel(const PanelControls &controls,
                             std::function<void(const std::function<void()> &)> guard,
                             QObject *parent)
    : QObject(parent), c_(controls)
{
    // An option writes when it becomes selected, by the player or by the load; one that was
    // selected already raises nothing.
    for (Option which : {Option::Option1, Option::Option2, Option::Option3, Option::Option4,
                         Option::Option5, Option::Option6}) {
        connect(option(which), &QRadioButton::toggled, this, [=](bool selected) {
            if (selected)
                guard([=] { OptionClick(which); });
        });
    }

    // Without tracking, a slider's value changes only when a move is finished: a key, a click on
    // the track, the release of a dragged thumb, or a new value set by the load.
    for (Slider which : {Slider::Slider1, Slider::Slider2}) {
        slider(which)->setTracking(false);
        connect(slider(which), &QSlider::valueChanged, this,
                [=](int position) { guard([=] { SliderChange(which, position); }); });
    }

    // Only choosing an item of the list writes; typing and the load's text do not.
    connect(c_.Combo1, &QComboBox::activated, this,
            [=](int index) { guard([=] { ComboClick(index); }); });
}

void SettingsPanel::Load()
{
    PanelLoad(*this);
}

void SettingsPanel::setComboText(const std::string &text)
{
    c_.Combo1->setEditText(QString::fromStdString(text));
}

void SettingsPanel::selectOption(Option which)
{
    option(which)->setChecked(true);
}

void SettingsPanel::setSliderPosition(Slider which, int position)
{
    slider(which)->setValue(position);
}

QRadioButton *SettingsPanel::option(Option which) const
{
    QRadioButton *const options[] = {c_.Option1, c_.Option2, c_.Option3,
                                     c_.Option4, c_.Option5, c_.Option6};
    return options[static_cast<int>(which)];
}

QSlider *SettingsPanel::slider(Slider which) const
{
    return which == Slider::Slider1 ? c_.Slider1 : c_.Slider2;
}

} // namespace settings
