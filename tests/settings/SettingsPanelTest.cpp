// The first-run fill and the settings panel, in the real window against a real store file.
#include "platform/registry.h"
#include "platform/registry_sqlite.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tests/support/KeyListing.h"
#include "tests/support/ReadResultPrinter.h"
#include "tests/support/WindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace
{

using Values = std::map<std::string, std::string>;

// Checks that the settings window and the game settings key agree. A test seeds the key with
// store() or leaves it missing, start() loads and then shows the window, and synthetic key and
// mouse events go to controls found by name. storedValues() then reads the key through the
// platform calls, so what the window claims is compared with what the store holds. Messages
// collect in a list that must be empty at teardown, so a test that provokes one has to clear it.
const std::string kSubKey = "SOFTWARE\\Halvane Studios\\KestrinRealm";

// Every value of the game settings key, straight from the store.
Values storedValues()
{
    return storetest::valueTexts(platform::kHkeyLocalMachine, kSubKey).value_or(Values{});
}

void store(const Values &values)
{
    std::string path = settings::GameKeyPath;
    ASSERT_EQ(Reg::CreateKeyPath(path), 0);
    for (const auto &[name, text] : values)
        ASSERT_EQ(settings::GameKey().write(name, text), platform::kErrorSuccess);
}

// Compared as a map, so names must match in case here, although the store itself treats MUSIC and
// Music as one value.
const Values kDefaults = {
    {"ColorBPP", "16"},        {"MUSIC", "OFF"},        {"WindowMode", "1"},  {"Graphic", "3"},
    {"Network", "1"},          {"ScreenSize", "0"},     {"Version", "1871"},  {"CameraSight", "ON"},
    {"CameraInvert", "false"}, {"MotionBlur", "false"}, {"MicOption", "OFF"},
};

class SettingsPanelTest : public WindowFixture
{
protected:
    void TearDown() override
    {
        // EXPECT and not ASSERT: a leftover message fails the test, but the base class's teardown
        // still runs.
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        WindowFixture::TearDown();
    }

    // Load, then the window shown and activated.
    void start()
    {
        ASSERT_TRUE(form.Load());
        // Taken between load and show, so a test can tell what the load wrote from what showing
        // the window wrote.
        afterLoad = storedValues();
        ASSERT_TRUE(showActivated(form));
    }

    bool checked(const char *name) { return control<QRadioButton>(name)->isChecked(); }
    int position(const char *name) { return control<QSlider>(name)->value(); }
    QString comboText() { return control<QComboBox>("Combo1")->currentText(); }

    Values afterLoad;
};

TEST_F(SettingsPanelTest, FreshStoreIsFilledAndThePanelShowsTheDefaults)
{
    start();
    EXPECT_EQ(afterLoad, kDefaults); // exactly the eleven values, no server value
    EXPECT_EQ(comboText().toStdString(), "800x600");
    EXPECT_TRUE(checked("Option3"));
    // Option1 and Option2 stand for MUSIC ON and OFF, so the default OFF selects Option2.
    EXPECT_TRUE(checked("Option2"));
    EXPECT_TRUE(checked("Option6"));
    EXPECT_FALSE(checked("Option1") || checked("Option4") || checked("Option5"));
    EXPECT_EQ(position("Slider2"), 1);
    EXPECT_EQ(position("Slider1"), 3);
    EXPECT_EQ(storedValues(), kDefaults); // the load wrote back the same texts
    // Filled as MUSIC and read as Music: value names match without regard to case.
    std::string path = settings::GameKeyPath;
    EXPECT_EQ(Reg::ReadKeyValue(path, "Music"), "OFF");
}

TEST_F(SettingsPanelTest, FillRunsOnlyWhereTheKeyIsMissingOrGraphicHoldsAnErrorText)
{
    struct Case {
        const char *graphic; // nullptr: no Graphic value
        bool filled;
    };
    const Case cases[] = {
        {"Can't Open Key", true}, {"Bad Key Name", true}, {"Can't Read Key", true}, {"2", false},
        {nullptr, false},         {"Error", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.graphic ? c.graphic : "(no Graphic)");
        StoreSandbox fresh;
        Values before = {{"ColorBPP", "32"},      {"MUSIC", "ON"},  {"Server1", "10.0.0.1"},
                         {"Server2", "10.0.0.2"}, {"Server3", "x"}, {"Gamma", "7"}};
        if (c.graphic)
            before["Graphic"] = c.graphic;
        store(before);
        EXPECT_EQ(settings::GameKey().firstRun(), platform::kErrorSuccess);
        Values expected = before;
        if (c.filled)
            for (const auto &[name, text] : kDefaults)
                expected[name] = text;
        EXPECT_EQ(storedValues(), expected);
    }
}

TEST_F(SettingsPanelTest, StoredTextsOutsideTheListsLeaveTheirControls)
{
    store({{"Graphic", "2"},
           {"Network", "2"},
           {"Music", "On"},
           {"WindowMode", "2"},
           {"ScreenSize", "3"},
           {"ColorBPP", "24"}});
    control<QComboBox>("Combo1")->setEditText("as it was");
    start();
    EXPECT_EQ(comboText().toStdString(), "as it was");
    for (const char *name : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"})
        EXPECT_FALSE(checked(name)) << name;
    EXPECT_EQ(position("Slider1"), 2);

    StoreSandbox other;
    store({{"Graphic", "3"}, {"MUSIC", "off"}});
    app::Form1 second;
    ASSERT_TRUE(second.Load());
    ASSERT_TRUE(showActivated(second));
    EXPECT_FALSE(second.findChild<QRadioButton *>("Option1")->isChecked());
    EXPECT_FALSE(second.findChild<QRadioButton *>("Option2")->isChecked());
}

TEST_F(SettingsPanelTest, EachListedTextSelectsItsControl)
{
    // Each text differs from the fill's default, so a panel that showed the defaults would fail.
    store({{"Graphic", "0"},
           {"Network", "3"},
           {"MUSIC", "ON"},
           {"WindowMode", "0"},
           {"ScreenSize", "2"},
           {"ColorBPP", "32"}});
    start();
    EXPECT_EQ(comboText().toStdString(), "1280x1024");
    EXPECT_TRUE(checked("Option1")); // MUSIC is found by the read of Music
    EXPECT_TRUE(checked("Option4"));
    EXPECT_TRUE(checked("Option5"));
    EXPECT_EQ(position("Slider1"), 0);
    EXPECT_EQ(position("Slider2"), 3);
    // Compared with the snapshot from before the window was shown: showing and activating it
    // writes nothing.
    EXPECT_EQ(storedValues(), afterLoad);
}

TEST_F(SettingsPanelTest, SliderTextsThatAreNoPositionLeaveTheSlider)
{
    const char *texts[] = {"", "   ", "fast", "1.5", "7", "-1", "01", " 2"};
    for (const char *text : texts) {
        SCOPED_TRACE(std::string("Graphic \"") + text + "\"");
        StoreSandbox fresh;
        app::Form1 window;
        window.findChild<QSlider *>("Slider1")->setValue(1); // before the key exists: no write
        store({{"Graphic", text}, {"Network", "2"}});
        ASSERT_TRUE(window.Load());
        ASSERT_TRUE(showActivated(window));
        EXPECT_EQ(window.findChild<QSlider *>("Slider1")->value(), 1);
        EXPECT_EQ(window.findChild<QSlider *>("Slider2")->value(), 2);
        std::string path = settings::GameKeyPath;
        EXPECT_EQ(Reg::ReadKeyValue(path, "Graphic"), text); // nothing written
    }
}

TEST_F(SettingsPanelTest, ChoosingFromTheListWritesAtOnceAndTypingWritesNothing)
{
    start();
    auto *combo = control<QComboBox>("Combo1");
    // With the old text selected, typing replaces it instead of adding to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "1280x1024");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(storedValues().at("ScreenSize"), "0");

    combo->showPopup();
    QAbstractItemView *list = combo->view();
    // The row's rectangle is only useful once the list is on screen, so wait for it before aiming
    // the click.
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); }));
    // The row number is the stored text: row 2 is 1280x1024 and is written as "2". visualRect
    // gives viewport coordinates, which is why the click goes to the viewport.
    QRect item = list->visualRect(combo->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(storedValues().at("ScreenSize"), "2");
    EXPECT_EQ(comboText().toStdString(), "1280x1024");

    // Keys in the open list choose too.
    combo->showPopup();
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); }));
    // This only moves the highlight; the Return key makes the choice.
    list->setCurrentIndex(combo->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(storedValues().at("ScreenSize"), "1");
}

TEST_F(SettingsPanelTest, SliderWritesWhenAMoveIsFinished)
{
    start();
    auto *slider = control<QSlider>("Slider1");
    slider->setFocus();
    // One key press is a whole move, 3 to 2, so it is stored at once.
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(position("Slider1"), 2);
    EXPECT_EQ(storedValues().at("Graphic"), "2");

    // Measured after the key press, because that moved the handle.
    QRect handle = sliderHandle(slider);
    // Created after the key press, so it counts the drag alone.
    QSignalSpy changes(slider, &QSlider::valueChanged);
    QTest::mousePress(slider, Qt::LeftButton, {}, handle.center());
    for (int x = handle.center().x(); x >= 0; x -= 6) {
        QTest::mouseMove(slider, QPoint(x, handle.center().y()));
        EXPECT_EQ(storedValues().at("Graphic"), "2") << "written while dragging";
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, handle.center().y()));
    EXPECT_EQ(position("Slider1"), 0);
    // The drag from 2 to 0 reports once, on release. A slider that tracked the mouse could report
    // 1 on the way and then 0.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(storedValues().at("Graphic"), "0");
}

TEST_F(SettingsPanelTest, OptionWritesWhenItBecomesSelected)
{
    start();
    QTest::mouseClick(control<QRadioButton>("Option5"), Qt::LeftButton);
    EXPECT_EQ(storedValues().at("ColorBPP"), "32");
    QTest::mouseClick(control<QRadioButton>("Option1"), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>("Option4"), Qt::LeftButton);
    EXPECT_EQ(storedValues().at("MUSIC"), "ON");
    EXPECT_EQ(storedValues().at("WindowMode"), "0");
    // A click on the option that is selected already raises nothing, so it writes nothing.
    ASSERT_EQ(settings::GameKey().write("MUSIC", "changed elsewhere"), platform::kErrorSuccess);
    QTest::mouseClick(control<QRadioButton>("Option1"), Qt::LeftButton);
    EXPECT_EQ(storedValues().at("MUSIC"), "changed elsewhere");
}

// A store that cannot be written: start-up says so once, with the reason and the file; the
// controls follow the player, and the first change that cannot be stored says why, once.
TEST_F(SettingsPanelTest, AStoreThatCannotBeWrittenIsToldOnceAtStartAndAtTheFirstChange)
{
    // A file that is not a database: the store refuses it, and keeps every byte.
    const std::string garbage(3000, 'g');
    std::ofstream(platform::registryStorePath(), std::ios::binary) << garbage;
    const QString file = QString::fromStdString(platform::registryStorePath());
    control<QSlider>("Slider1")->setValue(2); // before the load: not the player's, tells nothing
    start();
    // ASSERT, because the next lines index the list.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Private VKR Client Launcher|-|The game's settings cannot "
                                       "be stored."))
        << messages[0].toStdString();
    for (const QString &part : {QString("damaged, or is not the launcher's (error 1009)"), file})
        EXPECT_TRUE(messages[0].contains(part)) << messages[0].toStdString();
    // The 2 set before the load is replaced, so the slider does follow the failed read.
    EXPECT_EQ(position("Slider1"), 0); // no value counts as position 0
    EXPECT_EQ(comboText().toStdString(), "800x600");
    for (const char *name : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"})
        EXPECT_FALSE(checked(name)) << name;

    QTest::mouseClick(control<QRadioButton>("Option1"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith("Private VKR Client Launcher|-|This change cannot be "
                                       "stored"))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(file)) << messages[1].toStdString();
    // Two more changes that cannot be stored: the controls still move, and the message count stays
    // at 2.
    control<QSlider>("Slider2")->setFocus();
    QTest::keyClick(control<QSlider>("Slider2"), Qt::Key_Right);
    QTest::mouseClick(control<QRadioButton>("Option4"), Qt::LeftButton);
    EXPECT_TRUE(checked("Option1"));
    EXPECT_TRUE(checked("Option4"));
    EXPECT_EQ(position("Slider2"), 1);
    EXPECT_EQ(messages.size(), 2); // said once
    std::ifstream in(platform::registryStorePath(), std::ios::binary);
    // Compared inside EXPECT_TRUE so that a failure does not print 3000 characters.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == garbage);
    // Both messages were expected; left in the list they would fail TearDown.
    messages.clear();
}

TEST_F(SettingsPanelTest, SwitchingAwayAndBackDoesNotReloadThePanel)
{
    start();
    ASSERT_EQ(settings::GameKey().write("Graphic", "0"), platform::kErrorSuccess);
    QEvent leave(QEvent::WindowDeactivate), back(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &leave);
    QApplication::sendEvent(&form, &back);
    ASSERT_TRUE(handled()); // and what the events left for later
    EXPECT_EQ(position("Slider1"), 3);
}

} // namespace
