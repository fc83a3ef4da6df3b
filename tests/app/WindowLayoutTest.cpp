// The window as built: every control with its kind, container, text, place, size, font and start
// state, the tab order, and the keys and clicks that must do nothing.
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tests/support/Form1Table.h"
#include "tests/support/ReadResultPrinter.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/X11Windows.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWindow>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

// The pictures as the resource files hold them, which the window does not read at run time.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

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
        const QRect place(px(row.left), px(row.top), px(row.width), px(row.height));
        // A label whose text is a pixel wider than its place here ("Slow") reaches a little
        // further right, inside its frame, rather than cut its text.
        auto *label = qobject_cast<QLabel *>(widget);
        if (label && widget->width() > place.width()) {
            EXPECT_EQ(widget->geometry().adjusted(0, 0, place.width() - widget->width(), 0), place);
            EXPECT_LE(widget->width() - place.width(), 3);
            EXPECT_LE(widget->geometry().right(), widget->parentWidget()->contentsRect().right());
        } else {
            EXPECT_EQ(widget->geometry(), place);
        }
        EXPECT_EQ(widget->font().bold(), row.bold);
    }
    EXPECT_EQ(form.findChild<QObject *>("T")->metaObject()->className(),
              std::string("net::StatusSocket"));
}

// Controls of these kinds take the focus; frames, labels, pictures and containers take none.
bool takesFocus(const ControlRow &row)
{
    for (const char *kind :
         {"QPushButton", "QRadioButton", "QSlider", "QComboBox", "QLineEdit", "WebPane"})
        if (std::string(row.kind) == kind)
            return true;
    return false;
}

// The stops of the tab chain by the table: the controls that take the focus in rising tab
// index, a pair of options once, at the option given as selected or else at its first.
QStringList expectedTabStops(const QStringList &selected)
{
    std::vector<const ControlRow *> rows;
    for (const ControlRow &row : kControls)
        if (row.tabIndex >= 0 && takesFocus(row))
            rows.push_back(&row);
    std::sort(rows.begin(), rows.end(),
              [](const ControlRow *a, const ControlRow *b) { return a->tabIndex < b->tabIndex; });
    QStringList stops;
    for (const ControlRow *row : rows) {
        const QString name = row->name;
        if (std::string(row->kind) == "QRadioButton") {
            const ControlRow *partner = nullptr;
            for (const ControlRow *other : rows)
                if (other != row && std::string(other->container) == row->container)
                    partner = other;
            const bool partnerIsStop =
                selected.contains(partner->name) ||
                (!selected.contains(name) && partner->tabIndex < row->tabIndex);
            if (partnerIsStop)
                continue;
        }
        stops << name;
    }
    return stops;
}

TEST_F(WindowLayoutTest, FramesLabelsAndPicturesTakeNoFocus)
{
    for (const ControlRow &row : kControls) {
        if (!takesFocus(row)) {
            EXPECT_EQ(control(row.name)->focusPolicy(), Qt::NoFocus) << row.name;
        }
    }
}

// Tab, pressed on the keyboard, from the first focus once the panes' browser views exist.
class TabChainTest : public WindowLayoutTest
{
protected:
    // The controls that Tab gives the focus to, from the first focus until it comes back to it.
    // Every control that gets the focus counts, also a web pane whose page, having nothing to
    // take the focus itself, hands it on at once.
    QStringList walkTheChain()
    {
        QStringList stops{focusName()};
        auto noted = QObject::connect(qApp, &QApplication::focusChanged, &form,
                                      [&](QWidget *, QWidget *now) {
                                          if (now && controlName(now) != stops.back())
                                              stops << controlName(now);
                                      });
        for (int press = 0; press < 40 && (stops.size() == 1 || stops.back() != stops.front());
             ++press) {
            const qsizetype before = stops.size();
            // Inside a pane, Tab first goes through what the page has to take the focus. The
            // page runs in the browser engine's own process, and nothing in this one tells that
            // it kept the focus: the wait for the focus to move on is then a fixed one.
            const bool inPane = control(stops.back().toLocal8Bit())->inherits("WebPane");
            if (pressKey(XK_Tab) && handled())
                waitFor([&] { return stops.size() > before; }, inPane ? 2000 : 15000);
        }
        QObject::disconnect(noted);
        if (stops.size() > 1 && stops.back() == stops.front())
            stops.removeLast();
        else
            stops << "(no way back to the first stop)";
        return stops;
    }
};

TEST_F(TabChainTest, FirstRunSelectionsAreThePairsStops)
{
    startWithPanes();
    activateForKeys();
    const QStringList expected = expectedTabStops({"Option3", "Option6", "Option2"});
    EXPECT_EQ(focusName(), expected.front()); // the first focus
    // Space right after the start presses nothing: not "Check Status".
    QSignalSpy checks(control<QPushButton>("Command6"), &QPushButton::clicked);
    ASSERT_TRUE(pressKey(XK_space));
    ASSERT_TRUE(handled());
    EXPECT_EQ(checks.count(), 0);
    EXPECT_TRUE(control("Image1")->isVisible());
    EXPECT_EQ(walkTheChain(), expected);
    // Shift+Tab goes the other way round.
    EXPECT_TRUE(realKey(XK_Tab, [&] { return focusName() == expected.back(); }, {XK_Shift_L}));
}

TEST_F(TabChainTest, TabLandsOnEachPairsSelectedOptionAndArrowsMoveWithinThePair)
{
    storeGameValues({{"WindowMode", "0"}, {"ColorBPP", "32"}, {"MUSIC", "ON"}, {"Graphic", "1"}});
    startWithPanes();
    activateForKeys();
    const QStringList expected = expectedTabStops({"Option4", "Option5", "Option1"});
    EXPECT_EQ(focusName(), "Option4"); // the selected option of the lowest pair
    EXPECT_EQ(walkTheChain(), expected);

    // An arrow key moves to the pair's other option and selects it, which writes; every arrow
    // key leads there, also one pointing away from it.
    struct Step {
        const char *from, *to, *value, *text;
        std::uint32_t key;
    };
    const Step steps[] = {
        {"Option4", "Option3", "WindowMode", "1", XK_Left},
        {"Option3", "Option4", "WindowMode", "0", XK_Left},
        {"Option5", "Option6", "ColorBPP", "16", XK_Down},
        {"Option6", "Option5", "ColorBPP", "32", XK_Right},
        {"Option1", "Option2", "MUSIC", "OFF", XK_Up},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.from) + " to " + step.to);
        control(step.from)->setFocus();
        ASSERT_TRUE(realKey(step.key, [&] { return focusName() == step.to; }));
        EXPECT_TRUE(control<QRadioButton>(step.to)->isChecked());
        EXPECT_EQ(settings::GameKey().read(step.value), step.text);
    }
    // Tab now stops at the newly selected options.
    control("Option4")->setFocus();
    EXPECT_EQ(walkTheChain(), expectedTabStops({"Option4", "Option5", "Option2"}));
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

TEST_F(WindowLayoutTest, PicturesAndIconAreWhatQtDecodesFromTheFiles)
{
    // The window takes them as decoded when the launcher was built.
    initResources();
    const QIcon fromFile(":/window.ico");
    ASSERT_EQ(form.windowIcon().availableSizes(), fromFile.availableSizes());
    for (const QSize &size : fromFile.availableSizes())
        EXPECT_EQ(form.windowIcon().pixmap(size).toImage(), fromFile.pixmap(size).toImage())
            << size.width();
    for (const auto &[name, file] :
         {std::pair{"Image1", ":/prompt.gif"}, std::pair{"Offline", ":/offline.gif"},
          std::pair{"Online", ":/online.gif"}}) {
        const QImage expected = QPixmap(file).toImage();
        ASSERT_FALSE(expected.isNull()) << file;
        EXPECT_EQ(control<QLabel>(name)->pixmap().toImage(), expected) << name;
    }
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
    QSignalSpy activations(&form, &app::Form1::activated);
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
    ASSERT_TRUE(waitFor([&] { return form.windowHandle()->isExposed(); }));
    ASSERT_TRUE(handled()); // the shown window's events from the X server taken in
    EXPECT_EQ(activations.count(), 1);
}

} // namespace
