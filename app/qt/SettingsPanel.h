#pragma once
// The settings panel: two sliders, three pairs of options and the resolution combo, each bound to
// one value of the game settings key. Every change is written at once; the load sets the controls
// from the store, and each control it changes writes its text back through its own handler. What
// each handler writes and what the load sets is PanelHandlers'; this binds the Qt controls to it.
#include "settings/PanelHandlers.h"

#include <QObject>

#include <functional>
#include <string>

class QComboBox;
class QRadioButton;
class QSlider;

namespace settings
{

struct PanelControls {
    QSlider *Slider1, *Slider2;
    QRadioButton *Option1, *Option2, *Option3, *Option4, *Option5, *Option6;
    QComboBox *Combo1;
};

class SettingsPanel : public QObject, private PanelView
{
    Q_OBJECT
public:
    // `guard` runs each handler, so that the window decides what an unhandled failure does.
    SettingsPanel(const PanelControls &controls,
                  std::function<void(const std::function<void()> &)> guard, QObject *parent);

    // Reads the six values in order and sets each control from its text.
    void Load();

private:
    void setComboText(const std::string &text) override;
    void selectOption(Option option) override;
    void setSliderPosition(Slider slider, int position) override;
    QRadioButton *option(Option which) const;
    QSlider *slider(Slider which) const;

    PanelControls c_;
};

} // namespace settings
