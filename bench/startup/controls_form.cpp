// The floor under the launcher's start-up on Linux: the launcher's window with its form alone
// (Form1.ui through uic, built by the launcher's own app::buildForm: the same fonts, pictures and
// palette), its settings shown at the values a new store is given, and nothing of the launcher
// itself (no store, no status probe, no client search, no single-instance lock, no web panes). It
// starts the toolkit as the launcher does (fontconfig read on a thread, no hopeless bus start).
// Against the bare window it shows what the form costs before the window can show; against it,
// the launcher shows what its own work adds.
#include "FontConfigLoad.h"
#include "FormLooks.h"
#include "ScreenFit.h"
#include "SessionBus.h"
#include "config/BuildOptions.h"
#include "settings/GameSettings.h"
#include "settings/PanelHandlers.h"
#include "ui_Form1NoPictures.h"

#include <QApplication>
#include <QWidget>

namespace
{

// The panel as the launcher's load leaves it on a store that the first run has just filled.
void showDefaults(Ui::Form1 &ui)
{
    using settings::Option;
    const std::pair<Option, QRadioButton *> options[] = {
        {Option::Option1, ui.Option1}, {Option::Option2, ui.Option2},
        {Option::Option3, ui.Option3}, {Option::Option4, ui.Option4},
        {Option::Option5, ui.Option5}, {Option::Option6, ui.Option6}};
    const std::pair<settings::Slider, QSlider *> sliders[] = {
        {settings::Slider::Slider1, ui.Slider1}, {settings::Slider::Slider2, ui.Slider2}};
    for (const auto &[name, text] : settings::FirstRunDefaults()) {
        for (const auto &[option, button] : options)
            if (settings::OptionValue(option).name == name &&
                text == settings::OptionValue(option).text)
                button->setChecked(true);
        for (const auto &[slider, control] : sliders)
            if (settings::SliderValueName(slider) == name)
                control->setValue(settings::SliderPosition(text).value_or(0));
        if (name == settings::ScreenSize) {
            ui.Combo1->setCurrentIndex(ui.Combo1->findText(QString::fromStdString(text)));
            ui.Combo1->setEditText(QString::fromStdString(text));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The toolkit's start as the launcher makes it: no attempt at a session bus that cannot be.
    app::skipBusStartThatCannotSucceed();
    FontConfigLoad fontConfig(KRL_FONTS_CONF);
    std::unique_ptr<QApplication> application = app::makeApplication(argc, argv, {535, 599});
    fontConfig.wait();
    app::useFormFamily(fontConfig.formFamily());
    QWidget form;
    Ui::Form1 ui;
    app::buildForm(ui, &form);
    ui.Text1->setText(build::ServerAddress);
    showDefaults(ui);
    form.show();
    return application->exec();
}
