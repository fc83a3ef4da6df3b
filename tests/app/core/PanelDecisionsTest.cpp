// What the settings panel's core decides, against a view that records what it is asked to set:
// the panel's load over the texts a store may hold, and the word to the player when a change
// cannot be stored. The store is a real one in a folder of the test's own; its faults are
// injected (FaultyDisk.h).
#include "platform/registry_sqlite.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "settings/PanelHandlers.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/StoreSandbox.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{

using settings::Option;
using settings::Slider;

// Records what the panel load sets, one line each.
class RecordingPanel : public settings::PanelView
{
public:
    void setComboText(const std::string &text) override { calls.push_back("combo " + text); }
    void selectOption(Option option) override
    {
        calls.push_back("option " + std::to_string(static_cast<int>(option) + 1));
    }
    void setSliderPosition(Slider slider, int position) override
    {
        calls.push_back("slider " + std::to_string(static_cast<int>(slider) + 1) + " at " +
                        std::to_string(position));
    }
    std::vector<std::string> calls;
};

void storeKey(const std::map<std::string, std::string> &values)
{
    platform::RegTexts texts(values.begin(), values.end());
    const std::string sub = settings::GameKeyPath.substr(settings::GameKeyPath.find('\\') + 1);
    ASSERT_EQ(platform::RegSetTextValues(platform::kHkeyLocalMachine, sub.c_str(), texts), 0);
}

TEST(PanelDecisionsTest, TheLoadSetsOnlyWhatTheStoredTextsStandFor)
{
    struct Case {
        const char *name;
        std::optional<std::map<std::string, std::string>> stored; // nothing: no key
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"the first-run fill",
         std::map<std::string, std::string>(settings::FirstRunDefaults().begin(),
                                            settings::FirstRunDefaults().end()),
         {"combo 800x600", "option 3", "option 2", "option 6", "slider 2 at 1", "slider 1 at 3"}},
        {"no key: the sliders at 0, nothing else",
         std::nullopt,
         {"slider 2 at 0", "slider 1 at 0"}},
        {"a key without the values: every control left", std::map<std::string, std::string>{}, {}},
        {"the other text of each pair, names in other cases",
         std::map<std::string, std::string>{{"screensize", "2"},
                                            {"WINDOWMODE", "0"},
                                            {"music", "ON"},
                                            {"ColorBPP", "32"},
                                            {"network", "0"},
                                            {"Graphic", "2"}},
         {"combo 1280x1024", "option 4", "option 1", "option 5", "slider 2 at 0", "slider 1 at 2"}},
        {"texts that only look like the right ones",
         std::map<std::string, std::string>{{"ScreenSize", "1 "},
                                            {"WindowMode", " 1"},
                                            {"MUSIC", "on"},
                                            {"ColorBPP", "16\n"},
                                            {"Network", "01"},
                                            {"Graphic", "3.0"}},
         {}},
        {"numbers out of range, and empty texts",
         std::map<std::string, std::string>{{"ScreenSize", "3"},
                                            {"WindowMode", ""},
                                            {"MUSIC", "OFFF"},
                                            {"ColorBPP", "24"},
                                            {"Network", "-1"},
                                            {"Graphic", "4"}},
         {}},
        {"texts longer than a read takes",
         std::map<std::string, std::string>{{"ScreenSize", std::string(300, '1')},
                                            {"Graphic", "2" + std::string(299, ' ')}},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreSandbox store;
        if (c.stored)
            storeKey(*c.stored);
        RecordingPanel panel;
        settings::PanelLoad(panel);
        EXPECT_EQ(panel.calls, c.calls);
    }
}

// The first change of the run that cannot be stored tells why, once; the load's own write-backs
// and changes before it tell nothing (start-up has said what the store has).
TEST(PanelDecisionsTest, TheFirstChangeThatCannotBeStoredTellsWhyOnce)
{
    struct Case {
        const char *name;
        long long diskKib; // -1: room enough
        long eioAt;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"room on the disk", -1, 0, {}},
        {"a full disk", 0, 0, {"*The disk is full (error 112)*not enough space on the disk."}},
        {"a disk that fails", -1, 1, {"* (error 1016)*"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreSandbox store;
        ASSERT_EQ(settings::GameKey().fillFirstRun(), 0);
        std::vector<std::string> told;
        settings::SetPanelMessageSink([&](const std::string &prompt) { told.push_back(prompt); });
        faultydisk::fail(c.diskKib < 0 ? -1 : faultydisk::usedKib(store.folder()), c.eioAt);
        settings::OptionClick(Option::Option1); // before the load: the load's to say, not this
        RecordingPanel panel;
        settings::PanelLoad(panel);
        settings::SliderChange(Slider::Slider1, 1);
        settings::OptionClick(Option::Option5);
        settings::ComboClick(2);
        faultydisk::heal();
        ASSERT_EQ(told.size(), c.told.size());
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(
                told[i].rfind("This change cannot be stored, so the game will not see it.\n\n", 0),
                0u)
                << told[i];
            std::string line = told[i];
            for (char &ch : line)
                if (ch == '\n')
                    ch = ' ';
            EXPECT_EQ(fnmatch(c.told[i].c_str(), line.c_str(), 0), 0) << line;
        }
        settings::SetPanelMessageSink({});
    }
}

} // namespace
