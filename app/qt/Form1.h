#pragma once
// The launcher's only window. Its life follows three events: Initialize (the constructor, before
// the controls exist), Load (after they exist, before the window shows; it runs the start-up
// steps in their fixed order and may end the program through a guard) and Activate (once, right
// after the window is first shown; it loads the settings panel).
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace Ui
{
class Form1;
}
namespace net
{
class StatusPanel;
class StatusSocket;
} // namespace net
namespace settings
{
class SettingsPanel;
}
namespace launch
{
class WineWarmUp;
}
namespace app
{

class EarlyWindowLookup;
class TabOrder;

class Form1 : public QWidget
{
    Q_OBJECT
public:
    Form1();
    ~Form1() override;

    // The window's client area, fixed.
    static constexpr QSize FormSize{535, 599};

    // Runs the start-up steps; false when a guard has ended the program (the window must then
    // never show). A failure that no step handles escapes as an exception.
    bool Load();

    // Shows the window centred on its screen.
    void showCentred();

    // Runs an event handler. A failure that the handler does not handle ends the launcher with a
    // message box naming it and exit code 1.
    void guarded(const std::function<void()> &handler);

    // The message for a failure that nothing handled; the launcher ends after it.
    static void ShowUnhandledFailure(const std::string &what);

signals:
    // Activate has run (the settings panel is loaded).
    void activated();
    // The browser engine of both panes is up.
    void webEnginesStarted();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Initialize();
    void applyLooks();
    void connectHandlers();
    void Activate();
    void startWebEngines();
    void endWithFailure(const std::string &what);

    void Command4_Click(); // Play VKR
    void Command5_Click(); // Exit
    void Command1_Click(); // Turn off all sound
    void Command7_Click(); // Turn on all sound

    std::unique_ptr<Ui::Form1> ui;
    std::unique_ptr<EarlyWindowLookup> clientWindow_; // a running client, looked for from the start
    net::StatusSocket *T = nullptr;
    net::StatusPanel *statusPanel_ = nullptr;
    settings::SettingsPanel *settingsPanel_ = nullptr;
    app::TabOrder *tabOrder_ = nullptr;
    bool shown_ = false;
    bool played_ = false;
    bool painted_ = false;
    std::unique_ptr<launch::WineWarmUp> wineWarmUp_;
};

} // namespace app
