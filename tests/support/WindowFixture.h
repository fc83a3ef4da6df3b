#pragma once
// The window of the test's own process, made in a client folder of its own with a private store.
// Every message box it shows is captured, as "caption|icon|prompt" with the icon "i" for the
// information icon and "-" for none, instead of being shown.
#include "ClientFolder.h"
#include "app/Form1.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Shows the window centred and waits until Activate has loaded its panel; false when it did not.
bool showActivated(Form1 &window);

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
    // A left click on a control of the window by its name.
    void click(const char *name);

    ClientFolder folder;
    Form1 form;
    QStringList messages;

private:
    QString previousDir_;
};
