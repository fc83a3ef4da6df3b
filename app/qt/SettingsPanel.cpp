#include "SettingsPanel.h"

#include <QComboBox>
#include <QLineEdit>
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

    // Only choosing an item of the list writes; typing and the load's text do not. Qt would
    // also choose the item that the typed text names when the focus leaves the text part.
    connect(c_.Combo1, &QComboBox::activated, this,
            [=](int index) { guard([=] { ComboClick(index); }); });
    if (QLineEdit *text = c_.Combo1->lineEdit())
        disconnect(text, &QLineEdit::editingFinished, c_.Combo1, nullptr);
}

void SettingsPanel::Load()
{
    PanelLoad(*this);
}

void SettingsPanel::setComboText(const std::string &text)
{
    // The list's position follows the text, as the open list and the arrow keys start from it.
    // Neither choosing the item so nor setting the text raises the combo's Click.
    const QString item = QString::fromStdString(text);
    const int index = c_.Combo1->findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        c_.Combo1->setCurrentIndex(index);
    c_.Combo1->setEditText(item);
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
