#pragma once
// The window of the test's own process, made in a client folder of its own with a private store.
// Every message box it shows is captured, as "caption|icon|prompt" with the icon "i" for the
// information icon, "w" for the warning icon and "-" for none, instead of being shown.
#include "ClientFolder.h"
#include "app/qt/Form1.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class QSlider;

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Makes the window the active one, so that it has the keyboard; false when it did not become so.
bool giveKeyboard(QWidget &window);

// Creates the game settings key, as the first run does, and writes the values given into it.
void storeGameValues(const std::map<std::string, std::string> &values);

// The name of the control a widget is or lies in, for the inner widgets of a combo or a web pane.
QString controlName(QWidget *widget);

// Where a slider's thumb lies now, in the slider's own coordinates, as its style draws it.
QRect sliderHandle(const QSlider *slider);

// Shows the window centred and waits until Activate has loaded its panel; false when it did not.
bool showActivated(app::Form1 &window);

// Returns once this process has taken in everything the X server sent it before the call, input
// given through XTest among it, and handled what that made: a property of the window is changed
// from outside, and its PropertyNotify comes after all of it. For a check that nothing happened
// after input. False when the notice did not come in the time.
bool inputHandled(QWidget &window, int timeoutMs = 15000);

class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Load, then the window shown and activated.
    void start();
    // start(), and then until the browser engine of both panes is up.
    void startWithPanes();
    // The client folder is the working directory until the test ends, as it is the launcher's.
    void workInFolder();

    // A control of the window by its name; a missing one fails the test.
    template <typename T = QWidget> T *control(const char *name)
    {
        T *found = form.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Every control the player acts on, by name: the seven buttons, the six options, the two
    // sliders, the combo and the address box.
    std::vector<QWidget *> inputControls()
    {
        std::vector<QWidget *> found;
        for (const char *name : {"Command1", "Command2", "Command3", "Command4", "Command5",
                                 "Command6", "Command7", "Option1", "Option2", "Option3", "Option4",
                                 "Option5", "Option6", "Slider1", "Slider2", "Combo1", "Text1"})
            found.push_back(control(name));
        return found;
    }
    // A left click on a control of the window by its name.
    void click(const char *name);

    // Real input, through the X server as the player's mouse and keyboard give it: the window is
    // made the active one, so that it has the keyboard.
    void activateForKeys();
    // A left click at a point of a control (its centre by default); returns once the window has
    // handled it.
    void realClick(QWidget *control, QPoint at = {-1, -1});
    // A key (an X keysym) pressed with the modifiers given, and then, once the window has
    // handled it, events processed until `done` holds; false when it did not.
    bool realKey(std::uint32_t keysym, const std::function<bool()> &done,
                 const std::vector<std::uint32_t> &modifiers = {});
    // inputHandled for the window.
    bool handled() { return inputHandled(form); }
    // The name of the control that has the focus.
    QString focusName() const;

    ClientFolder folder;
    app::Form1 form;
    QStringList messages;

private:
    QString previousDir_;
};
