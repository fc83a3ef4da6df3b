// The settings panel as the player meets it: keys and clicks through the X server (XTest) into the
// real window, against a real store file.
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "tests/support/ReadResultPrinter.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/X11Windows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace
{

const char *const kResolutions[] = {"800x600", "1024x768", "1280x1024"};

class PanelInputTest : public WindowFixture
{
protected:
    void TearDown() override
    {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        WindowFixture::TearDown();
    }
    QComboBox *combo() { return control<QComboBox>("Combo1"); }
    std::string stored(const char *name) { return settings::GameKey().read(name).text(); }
};

TEST_F(PanelInputTest, TypedTextWritesNothingWhenTheFocusMovesAway)
{
    start();
    activateForKeys();
    QLineEdit *text = combo()->lineEdit();
    for (bool byTab : {false, true}) {
        SCOPED_TRACE(byTab ? "Tab" : "a click on Check Status");
        realClick(text);
        ASSERT_TRUE(waitFor([&] { return text->hasFocus(); }));
        ASSERT_TRUE(
            realKey(XK_a, [&] { return text->selectedText() == text->text(); }, {XK_Control_L}));
        ASSERT_TRUE(typeText("1024x768")); // another item of the list, exactly
        ASSERT_TRUE(waitFor([&] { return text->text() == "1024x768"; }));
        if (byTab) {
            ASSERT_TRUE(realKey(XK_Tab, [&] { return !text->hasFocus(); }));
        } else {
            realClick(control("Command6"));
            ASSERT_TRUE(waitFor([&] { return control("Command6")->hasFocus(); }));
        }
        ASSERT_TRUE(handled());
        EXPECT_EQ(stored("ScreenSize"), "0");
        EXPECT_EQ(combo()->currentText(), "1024x768");
    }
    // The open list starts at the item that the typed text begins; opening it and closing it
    // again chooses nothing.
    realClick(text);
    ASSERT_TRUE(
        realKey(XK_a, [&] { return text->selectedText() == text->text(); }, {XK_Control_L}));
    ASSERT_TRUE(typeText("1280"));
    ASSERT_TRUE(waitFor([&] { return text->text() == "1280"; }));
    ASSERT_TRUE(realKey(XK_F4, [&] { return combo()->view()->isVisible(); }));
    EXPECT_EQ(combo()->view()->currentIndex().row(), 2);
    ASSERT_TRUE(realKey(XK_Escape, [&] { return !combo()->view()->isVisible(); }));
    ASSERT_TRUE(handled());
    EXPECT_EQ(stored("ScreenSize"), "0");
    EXPECT_EQ(combo()->currentText(), "1280");
}

// After a load of each ScreenSize the list starts at the loaded item, open or closed, as the
// arrow keys show: Down goes to the next item, and from the last item nowhere.
TEST_F(PanelInputTest, TheListStartsAtTheLoadedItem)
{
    for (bool open : {true, false}) {
        for (int size = 0; size < 3; ++size) {
            SCOPED_TRACE(std::string(open ? "open" : "closed") + " list, ScreenSize " +
                         std::to_string(size));
            StoreSandbox store;
            storeGameValues({{"Graphic", "3"}, {"ScreenSize", std::to_string(size)}});
            app::Form1 window;
            ASSERT_TRUE(window.Load());
            ASSERT_TRUE(showActivated(window));
            ASSERT_TRUE(giveKeyboard(window));
            auto *list = window.findChild<QComboBox *>("Combo1");
            list->setFocus();
            ASSERT_TRUE(waitFor([&] { return list->hasFocus(); }));
            ASSERT_EQ(settings::GameKey().write("ScreenSize", "untouched"),
                      platform::kErrorSuccess);
            const int next = std::min(size + 1, 2);
            if (open) {
                ASSERT_TRUE(realKey(XK_F4, [&] { return list->view()->isVisible(); }));
                EXPECT_EQ(list->view()->currentIndex().row(), size);
                EXPECT_TRUE(
                    realKey(XK_Down, [&] { return list->view()->currentIndex().row() == next; }));
                EXPECT_TRUE(realKey(XK_Return, [&] { return !list->view()->isVisible(); }));
                EXPECT_EQ(stored("ScreenSize"), std::to_string(next)); // a choice, if the same
            } else {
                ASSERT_TRUE(pressKey(XK_Down));
                ASSERT_TRUE(inputHandled(window));
                EXPECT_EQ(stored("ScreenSize"), size < 2 ? std::to_string(next) : "untouched");
            }
            EXPECT_EQ(list->currentText().toStdString(), kResolutions[next]);
        }
    }
}

// A click anywhere in a slider's channel area, across the control's height, pages the thumb one
// step toward it and writes; a click on the thumb does not.
TEST_F(PanelInputTest, SliderPagesTowardAClickAcrossItsHeight)
{
    start();
    auto *slider = control<QSlider>("Slider1");
    ASSERT_EQ(slider->value(), 3); // the first-run default: the thumb at the right end
    auto thumb = [&] { return sliderHandle(slider); };
    const int height = slider->height();
    const int rows[] = {0, 2, height / 2, height - 3, height - 1};
    int expected = 3;
    for (int row : rows) {
        SCOPED_TRACE("row " + std::to_string(row));
        if (expected == 0) {
            slider->setValue(3); // back to the right end, which writes "3"
            expected = 3;
        }
        realClick(slider, {thumb().left() - 3, row});
        ASSERT_TRUE(waitFor([&] { return slider->value() == expected - 1; }));
        --expected;
        ASSERT_TRUE(handled());
        EXPECT_EQ(slider->value(), expected); // one page, not a drag to the click
        EXPECT_EQ(stored("Graphic"), std::to_string(expected));
    }
    // Toward the right, from the left end.
    slider->setValue(0);
    realClick(slider, {slider->width() - 2, height - 1});
    EXPECT_TRUE(waitFor([&] { return slider->value() == 1; }));
    EXPECT_EQ(stored("Graphic"), "1");
    // On the thumb itself: a press and release there is no move.
    ASSERT_EQ(settings::GameKey().write("Graphic", "untouched"), platform::kErrorSuccess);
    realClick(slider, thumb().center()); // returns once the window has handled it
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(stored("Graphic"), "untouched");
}

} // namespace
