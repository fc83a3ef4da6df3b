// The window as built: every control with its kind, container, text, place, size, font and start
// state, the tab order, and the keys and clicks that must do nothing.
#include "tests/support/Form1Table.h"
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

using form1test::ControlRow;
using form1test::kControls;
using form1test::px;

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
