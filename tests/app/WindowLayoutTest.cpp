// The window as built: every control with its kind, container, text, place, size, font and start
// state, the tab order, and the keys and clicks that must do nothing.
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

struct ControlRow {
    const char *name;
    const char *kind; // the Qt class the control is, or derives from
    const char *container;
    const char *text;
    int left, top, width, height; // twips
    int tabIndex;                 // -1: none
    bool bold;
};

// The window's controls in the order they are made; places in twips from the container.
const ControlRow kControls[] = {
    {"Frame8", "QGroupBox", "Form1", "VKR Server's IP and Status", 4560, 6240, 3375, 1455, 31,
     true},
    {"Picture1", "QWidget", "Frame8", "", 360, 480, 2655, 375, 33, false},
    {"Command6", "QPushButton", "Picture1", "Check Status", 480, 120, 1815, 255, 34, false},
    {"Text1", "QLineEdit", "Frame8", "", 960, 240, 1455, 195, 32, true},
    {"Image1", "QLabel", "Frame8", "", 840, 960, 1815, 435, -1, false},
    {"Offline", "QLabel", "Frame8", "", 840, 960, 1815, 435, -1, false},
    {"Online", "QLabel", "Frame8", "", 840, 960, 1815, 435, -1, false},
    {"Command7", "QPushButton", "Form1", "Turn on all sound", 5880, 8400, 1215, 495, 30, true},
    {"Command1", "QPushButton", "Form1", "Turn off all sound", 5880, 7800, 1215, 495, 29, true},
    {"Frame5", "QGroupBox", "Form1", "Background Music", 2400, 6240, 2055, 735, 25, true},
    {"Picture2", "QWidget", "Frame5", "", 120, 240, 1815, 375, 26, false},
    {"Option2", "QRadioButton", "Picture2", "Off", 1080, 50, 615, 255, 28, true},
    {"Option1", "QRadioButton", "Picture2", "On", 120, 50, 615, 255, 27, true},
    {"Frame4", "QGroupBox", "Form1", "Color Quality", 110, 8160, 2160, 735, 21, true},
    {"Picture4", "QWidget", "Frame4", "", 120, 240, 1935, 375, 22, false},
    {"Option5", "QRadioButton", "Picture4", "High", 240, 50, 855, 255, 24, true},
    {"Option6", "QRadioButton", "Picture4", "Slow", 1200, 50, 855, 255, 23, true},
    {"Frame1", "QGroupBox", "Form1", "Please Vote ", 110, 0, 7815, 1795, 19, true},
    {"ThongBao", "WebPane", "Frame1", "", 120, 270, 7575, 1455, 20, false},
    {"Frame2", "QGroupBox", "Form1", "Graphic Quality", 110, 6240, 2160, 735, 14, true},
    {"Slider1", "QSlider", "Frame2", "", 400, 280, 1270, 255, 15, false},
    {"Label2", "QLabel", "Frame2", "High", 80, 280, 345, 255, 17, false},
    {"Label4", "QLabel", "Frame2", "Slow", 1670, 280, 350, 255, 16, false},
    {"Frame3", "QGroupBox", "Form1", "Network Speed", 110, 7200, 2160, 735, 10, true},
    {"Slider2", "QSlider", "Frame3", "", 405, 280, 1270, 255, 11, false},
    {"Label3", "QLabel", "Frame3", "High", 80, 280, 345, 255, 13, false},
    {"Label5", "QLabel", "Frame3", "Slow", 1670, 280, 350, 255, 12, false},
    {"Frame7", "QGroupBox", "Form1", "Resolution", 2400, 8160, 2055, 735, 8, true},
    {"Combo1", "QComboBox", "Frame7", "800x600", 240, 240, 1575, 315, 9, false},
    {"Command2", "QPushButton", "Form1", "Home Page", 4560, 7800, 1215, 495, 7, true},
    {"Command3", "QPushButton", "Form1", "Forum", 7200, 7800, 735, 495, 6, true},
    {"Command4", "QPushButton", "Form1", "Play VKR", 4560, 8400, 1215, 495, 5, true},
    {"Command5", "QPushButton", "Form1", "Exit", 7200, 8400, 735, 495, 4, true},
    {"Frame6", "QGroupBox", "Form1", "Window Mode", 2400, 7200, 2055, 735, 0, true},
    {"Picture3", "QWidget", "Frame6", "", 120, 240, 1815, 375, 1, false},
    {"Option4", "QRadioButton", "Picture3", "Off", 1080, 50, 735, 255, 3, true},
    {"Option3", "QRadioButton", "Picture3", "On", 120, 50, 615, 255, 2, true},
    {"Account", "WebPane", "Form1", "", 105, 1920, 7815, 4215, 18, false},
};

int px(int twips)
{
    return (twips + 7) / 15;
}

QString textOf(QWidget *widget)
{
    if (auto *frame = qobject_cast<QGroupBox *>(widget))
        return frame->title();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    return {};
}

// Clicks that the tests make are written to the fixture's private store.
class WindowLayoutTest : public WindowFixture
{
};

TEST_F(WindowLayoutTest, ControlsMatchTheTable)
{
    for (const ControlRow &row : kControls) {
        SCOPED_TRACE(row.name);
        QWidget *widget = control(row.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(row.kind)) << widget->metaObject()->className();
        EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), row.container);
        EXPECT_EQ(textOf(widget).toStdString(), row.text);
        EXPECT_EQ(widget->geometry(),
                  QRect(px(row.left), px(row.top), px(row.width), px(row.height)));
        EXPECT_EQ(widget->font().bold(), row.bold);
    }
    EXPECT_EQ(form.findChild<QObject *>("T")->metaObject()->className(),
              std::string("net::StatusSocket"));
}

TEST_F(WindowLayoutTest, TabOrderFollowsTheTabIndex)
{
    std::vector<std::pair<int, std::string>> expected;
    for (const ControlRow &row : kControls) {
        QWidget *widget = control(row.name);
        if (row.tabIndex >= 0 && (widget->focusPolicy() & Qt::TabFocus))
            expected.emplace_back(row.tabIndex, row.name);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 19u); // frames, labels, pictures and containers take no focus

    std::vector<std::string> chain;
    QWidget *first = control(expected.front().second.c_str());
    QWidget *widget = first;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty() &&
            widget->objectName() != "qt_spinbox_lineedit")
            chain.push_back(widget->objectName().toStdString());
        widget = widget->nextInFocusChain();
    } while (widget != first && chain.size() < 40);
    std::vector<std::string> names;
    for (const auto &[index, name] : expected)
        names.push_back(name);
    EXPECT_EQ(chain, names);
}

TEST_F(WindowLayoutTest, WindowIsFixedCentredAndPlain)
{
    EXPECT_EQ(form.windowTitle().toStdString(), "VellKR Client Launcher   ");
    EXPECT_EQ(form.minimumSize(), QSize(535, 599));
    EXPECT_EQ(form.maximumSize(), QSize(535, 599));
    Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.windowIcon().availableSizes(), (QList<QSize>{{32, 32}, {16, 16}}));
    EXPECT_EQ(form.font().family().toStdString(), "MS Sans Serif");
    EXPECT_DOUBLE_EQ(form.font().pointSizeF(), 8.25);

    form.showCentred();
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_LE(std::abs(form.geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(form.geometry().center().y() - screen.center().y()), 1);
}

TEST_F(WindowLayoutTest, StartStateOfPicturesOptionsSlidersAndCombo)
{
    for (const char *name : {"Image1", "Offline", "Online"})
        EXPECT_EQ(control<QLabel>(name)->pixmap().size(), QSize(121, 29)) << name;
    EXPECT_TRUE(control("Image1")->isVisibleTo(&form));
    EXPECT_EQ(control("Image1")->toolTip().toStdString(), "Click here to check Server Status");
    EXPECT_FALSE(control("Offline")->isVisibleTo(&form));
    EXPECT_FALSE(control("Online")->isVisibleTo(&form));

    for (const char *name : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"})
        EXPECT_FALSE(control<QRadioButton>(name)->isChecked()) << name;
    for (const char *name : {"Slider1", "Slider2"}) {
        auto *slider = control<QSlider>(name);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 3);
    }
    auto *combo = control<QComboBox>("Combo1");
    EXPECT_TRUE(combo->isEditable());
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0).toStdString(), "800x600");
    EXPECT_EQ(combo->itemText(1).toStdString(), "1024x768");
    EXPECT_EQ(combo->itemText(2).toStdString(), "1280x1024");

    auto *address = control<QLineEdit>("Text1");
    EXPECT_FALSE(address->hasFrame());
    EXPECT_EQ(address->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(address->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(control("Frame2")->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_NE(control("Label2")->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(control("Option1")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

TEST_F(WindowLayoutTest, OptionPairsAreGroupedByTheirPictureBox)
{
    form.show();
    QTest::mouseClick(control<QRadioButton>("Option3"), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>("Option1"), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>("Option2"), Qt::LeftButton);
    EXPECT_FALSE(control<QRadioButton>("Option1")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("Option3")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("Option5")->isChecked());
}

TEST_F(WindowLayoutTest, EnterEscapeAndPictureClicksPressNothing)
{
    form.show();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QPushButton *button : form.findChildren<QPushButton *>())
        spies.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
    ASSERT_EQ(spies.size(), 7u);
    for (QWidget *target : form.findChildren<QWidget *>()) {
        if (!(target->focusPolicy() & Qt::TabFocus) || target->inherits("WebPane"))
            continue;
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(target, Qt::Key(key));
    }
    for (const char *name : {"Image1", "Offline", "Online"})
        QTest::mouseClick(control(name), Qt::LeftButton);
    for (auto &spy : spies)
        EXPECT_EQ(spy->count(), 0);
    EXPECT_TRUE(control("Image1")->isVisible());
    EXPECT_FALSE(control("Offline")->isVisible());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(WindowLayoutTest, ActivateRunsOnceAfterTheWindowIsFirstShown)
{
    QSignalSpy activations(&form, &Form1::activated);
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(activations.count(), 0);
    form.showCentred();
    ASSERT_TRUE(waitFor([&] { return activations.count() == 1; }));
    // The player goes to another program and comes back: the window is activated anew.
    for (int i = 0; i < 2; ++i) {
        QEvent leave(QEvent::WindowDeactivate), back(QEvent::WindowActivate);
        QApplication::sendEvent(&form, &leave);
        QApplication::sendEvent(&form, &back);
    }
    form.hide();
    form.show();
    processEventsFor(200);
    EXPECT_EQ(activations.count(), 1);
}

} // namespace
