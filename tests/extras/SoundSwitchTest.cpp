// The sound switch in temp folders, on Linux and on Windows (under Wine): the renames, what a press
// reports it could not rename, and its message.
#include "extras/SoundSwitch.h"
#include "platform/files.h"
#include "tests/support/LockedEntry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The names of the client's sound entries, as the platform writes them.
const char *const kOn[] = {"StartImage/Opening/Intro.wav", "StartImage/login/CharacterSelect.wav",
                           "image/Sinimage/Sound", "wav"};
// Row by row the partner of kOn: the same path with a "1" at the end of the name, before any
// extension, so row 0 pairs Intro.wav with Intro1.wav and row 3 pairs wav with wav1. The helpers
// index both arrays with one row number, so their order must match.
const char *const kOff[] = {"StartImage/Opening/Intro1.wav",
                            "StartImage/login/CharacterSelect1.wav", "image/Sinimage/Sound1",
                            "wav1"};
// Indexed by the same rows: 0 and 1 are files, 2 and 3 folders.
constexpr bool kIsFolder[] = {false, false, true, true};

// The entry names are relative, so the process's current directory decides which files the helpers
// and the switch touch. Each test therefore runs inside a fresh folder of its own.
class SoundSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        folder =
            fs::temp_directory_path() / ("krl-sound-" + std::to_string(std::random_device()()));
        // Only the parents of rows 0 to 2 are made, since neither an ofstream nor create_directory
        // makes missing parents. The entries themselves are left to each test.
        fs::create_directories(folder / "StartImage/Opening");
        fs::create_directories(folder / "StartImage/login");
        fs::create_directories(folder / "image/Sinimage");
        fs::current_path(folder);
    }
    void TearDown() override
    {
        // Step out first: Windows does not remove a folder that is a process's current directory.
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    // Makes row `row` under the given name, holding a file whose bytes tell it apart.
    static void make(int row, bool on, const std::string &content)
    {
        fs::path name = on ? kOn[row] : kOff[row];
        if (kIsFolder[row]) {
            fs::create_directory(name);
            std::ofstream(name / "inside.wav", std::ios::binary) << content;
        } else {
            std::ofstream(name, std::ios::binary) << content;
        }
    }
    // Reads back what make wrote. A name that does not exist gives an empty string, not an error.
    static std::string content(int row, bool on)
    {
        fs::path name = on ? kOn[row] : kOff[row];
        std::ifstream in(kIsFolder[row] ? name / "inside.wav" : name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Which names exist: "on", "off", "both" or "none" per row.
    static std::vector<std::string> state()
    {
        std::vector<std::string> result;
        for (int row = 0; row < 4; ++row) {
            bool on = fs::exists(kOn[row]), off = fs::exists(kOff[row]);
            result.push_back(on && off ? "both" : on ? "on" : off ? "off" : "none");
        }
        return result;
    }

    fs::path previous, folder;
};

using State = std::vector<std::string>;

// The entries renamed by a press that reports nothing it could not do.
int renamedCleanly(const extras::SoundSwitchReport &report)
{
    EXPECT_TRUE(report.notRenamed.empty())
        << report.notRenamed.front().entry << ": " << report.notRenamed.front().reason;
    return report.renamed;
}

std::string entry(int row, bool on)
{
    return platform::nativePath(on ? extras::SoundRenameTable[row].on
                                   : extras::SoundRenameTable[row].off);
}

TEST_F(SoundSwitchTest, OffThenOnRestoresEveryName)
{
    for (int row = 0; row < 4; ++row)
        make(row, true, "sound " + std::to_string(row));
    EXPECT_EQ(renamedCleanly(extras::TurnOffAllSound()), 4);
    EXPECT_EQ(state(), (State{"off", "off", "off", "off"}));
    EXPECT_EQ(content(2, false), "sound 2");
    EXPECT_EQ(renamedCleanly(extras::TurnOffAllSound()), 0); // nothing left to turn off
    EXPECT_EQ(state(), (State{"off", "off", "off", "off"}));
    EXPECT_EQ(renamedCleanly(extras::TurnOnAllSound()), 4);
    EXPECT_EQ(state(), (State{"on", "on", "on", "on"}));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(content(row, true), "sound " + std::to_string(row));
    EXPECT_EQ(renamedCleanly(extras::TurnOnAllSound()), 0);
}

TEST_F(SoundSwitchTest, RowWhoseTwoNamesExistKeepsBothAndTheOthersGoAhead)
{
    for (int blocked : {0, 3}) {
        SCOPED_TRACE("row " + std::to_string(blocked));
        TearDown();
        SetUp();
        for (int row = 0; row < 4; ++row)
            make(row, true, "on " + std::to_string(row));
        make(blocked, false, "off " + std::to_string(blocked));
        extras::SoundSwitchReport report = extras::TurnOffAllSound();
        EXPECT_EQ(report.renamed, 3);
        ASSERT_EQ(report.notRenamed.size(), 1u);
        EXPECT_EQ(report.notRenamed[0].entry, entry(blocked, true));
        EXPECT_EQ(report.notRenamed[0].reason,
                  entry(blocked, false) + " exists as well, and both were left as they are");
        State expected{"off", "off", "off", "off"};
        expected[blocked] = "both";
        EXPECT_EQ(state(), expected);
        EXPECT_EQ(content(blocked, true), "on " + std::to_string(blocked));
        EXPECT_EQ(content(blocked, false), "off " + std::to_string(blocked));
    }
}

TEST_F(SoundSwitchTest, AnEmptyFolderUnderTheNewNameIsNotReplaced)
{
    make(3, true, "music");
    fs::create_directory("wav1");
    extras::SoundSwitchReport report = extras::TurnOffAllSound();
    EXPECT_EQ(report.renamed, 0);
    ASSERT_EQ(report.notRenamed.size(), 1u);
    EXPECT_EQ(report.notRenamed[0].entry, "wav");
    EXPECT_EQ(content(3, true), "music");
    EXPECT_TRUE(fs::is_empty("wav1"));
}

TEST_F(SoundSwitchTest, OnlyTheNamesThatExistChange)
{
    make(1, true, "select");
    make(2, false, "sounds");
    EXPECT_EQ(renamedCleanly(extras::TurnOffAllSound()), 1);
    EXPECT_EQ(state(), (State{"none", "off", "off", "none"}));
    EXPECT_EQ(renamedCleanly(extras::TurnOnAllSound()), 2);
    EXPECT_EQ(state(), (State{"none", "on", "on", "none"}));
}

TEST_F(SoundSwitchTest, EmptyFolderChangesNothing)
{
    fs::current_path(previous);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    EXPECT_EQ(renamedCleanly(extras::TurnOffAllSound()), 0);
    EXPECT_EQ(renamedCleanly(extras::TurnOnAllSound()), 0);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(SoundSwitchTest, ButtonsShowTheirMessageAndPassOverAFailingBox)
{
    make(0, true, "intro");
    std::vector<std::string> shown;
    auto show = [&](const extras::SoundMessage &message) {
        const bool information = message.icon == extras::SoundMessageIcon::Information;
        shown.push_back(message.title + "|" + (information ? "i" : "w") + "|" + message.prompt);
    };
    for (int press = 0; press < 2; ++press)
        extras::Command1_Click(show); // the second press renames nothing, and that is no failure
    extras::Command7_Click(show);
    extras::Command7_Click(show);
    make(0, false, "taken");
    extras::Command1_Click(show);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "vKR Sound Remover|i|All sounds has been disabled",
                         "vKR Sound Remover|i|All sounds has been disabled",
                         "vKR Sound Remover|i|All sounds has been turned on",
                         "vKR Sound Remover|i|All sounds has been turned on",
                         "vKR Sound Remover|w|Some sounds could not be turned off. These were not "
                         "renamed:\n\n" +
                             entry(0, true) + ": " + entry(0, false) +
                             " exists as well, and both were left as they are\n\nEverything "
                             "else has been turned off.",
                     }));
    EXPECT_EQ(state(), (State{"both", "none", "none", "none"}));

    auto failingBox = [](const extras::SoundMessage &) { throw std::runtime_error("no box"); };
    fs::remove(kOff[0]);
    EXPECT_NO_THROW(extras::Command1_Click(failingBox));
    EXPECT_EQ(state(), (State{"off", "none", "none", "none"}));
}

TEST(SoundSwitchMessageTest, PlainTextWhenNothingFailedElseEachEntryNotRenamed)
{
    using Icon = extras::SoundMessageIcon;
    const extras::SoundSwitchReport twoFailed{
        1,
        {{"StartImage\\Opening\\Intro.wav", "access is denied"}, {"wav", "wav1 exists as well"}}};
    struct Case {
        bool off;
        extras::SoundSwitchReport report;
        Icon icon;
        std::string prompt;
    } cases[] = {
        {true, {4, {}}, Icon::Information, "All sounds has been disabled"},
        {true, {0, {}}, Icon::Information, "All sounds has been disabled"},
        {false, {0, {}}, Icon::Information, "All sounds has been turned on"},
        {true, twoFailed, Icon::Warning,
         "Some sounds could not be turned off. These were not renamed:\n\n"
         "StartImage\\Opening\\Intro.wav: access is denied\nwav: wav1 exists as well\n\n"
         "Everything else has been turned off."},
        {false, twoFailed, Icon::Warning,
         "Some sounds could not be turned on. These were not renamed:\n\n"
         "StartImage\\Opening\\Intro.wav: access is denied\nwav: wav1 exists as well\n\n"
         "Everything else has been turned on."},
    };
    for (const Case &c : cases) {
        extras::SoundMessage message = extras::SoundSwitchMessage(c.off, c.report);
        EXPECT_EQ(message.prompt, c.prompt);
        EXPECT_EQ(message.icon, c.icon) << c.prompt;
        EXPECT_EQ(message.title, "vKR Sound Remover");
    }
}

// An entry that cannot be renamed (an immutable file, a folder that cannot be written) is
// reported with the system's reason; the other rows go ahead and stay renamed, and turning the
// sounds on again brings them back without a word about the entry that never moved.
TEST_F(SoundSwitchTest, AnEntryThatCannotBeRenamedIsReportedAndTheOthersGoAhead)
{
    struct Case {
        const char *what;
        const char *locked;
        int row;
    } cases[] = {
        {"an immutable file", "StartImage/Opening/Intro.wav", 0},
        {"a folder that cannot be written", "StartImage/login", 1},
        {"the folder that holds a sound folder", "image/Sinimage", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (int row = 0; row < 4; ++row)
            make(row, true, "on " + std::to_string(row));
        extras::SoundSwitchReport report;
        {
            LockedEntry lock(c.locked);
            if (!lock.held()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": needs root to lock it\n";
                continue;
            }
            report = extras::TurnOffAllSound();
            State expected{"off", "off", "off", "off"};
            expected[c.row] = "on";
            EXPECT_EQ(state(), expected);
            EXPECT_EQ(renamedCleanly(extras::TurnOnAllSound()), 3);
        }
        EXPECT_EQ(report.renamed, 3);
        ASSERT_EQ(report.notRenamed.size(), 1u);
        EXPECT_EQ(report.notRenamed[0].entry, entry(c.row, true));
        const std::string &reason = report.notRenamed[0].reason;
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(reason.back(), '.') << reason;
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(reason[0]))) << reason;
        EXPECT_EQ(content(c.row, true), "on " + std::to_string(c.row));
        EXPECT_EQ(state(), (State{"on", "on", "on", "on"}));
    }
}

} // namespace
