// The sound switch in temp folders, on Linux and on Windows (under Wine).
#include "extras/SoundSwitch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

TEST_F(SoundSwitchTest, OffThenOnRestoresEveryName)
{
    for (int row = 0; row < 4; ++row)
        make(row, true, "sound " + std::to_string(row));
    EXPECT_EQ(extras::TurnOffAllSound(), 4);
    EXPECT_EQ(state(), (State{"off", "off", "off", "off"}));
    // Row 2 is a folder, so this reads inside.wav through the new name: the contents moved along
    // with it.
    EXPECT_EQ(content(2, false), "sound 2");
    EXPECT_EQ(extras::TurnOffAllSound(), 0); // nothing left to turn off
    EXPECT_EQ(state(), (State{"off", "off", "off", "off"}));
    EXPECT_EQ(extras::TurnOnAllSound(), 4);
    EXPECT_EQ(state(), (State{"on", "on", "on", "on"}));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(content(row, true), "sound " + std::to_string(row));
    EXPECT_EQ(extras::TurnOnAllSound(), 0);
}

TEST_F(SoundSwitchTest, RowWhoseTwoNamesExistKeepsBothAndTheOthersGoAhead)
{
    // One blocked file and one blocked folder.
    for (int blocked : {0, 3}) {
        SCOPED_TRACE("row " + std::to_string(blocked));
        // Each pass needs a folder without the last pass's entries. TearDown restores the current
        // directory before SetUp saves it again, so previous stays right, and the last folder is
        // left for the framework's own TearDown.
        TearDown();
        SetUp();
        for (int row = 0; row < 4; ++row)
            make(row, true, "on " + std::to_string(row));
        make(blocked, false, "off " + std::to_string(blocked));
        EXPECT_EQ(extras::TurnOffAllSound(), 3);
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
    // On POSIX a plain rename of a folder onto an empty one succeeds and replaces it, so this case
    // does not fail by itself there.
    fs::create_directory("wav1");
    EXPECT_EQ(extras::TurnOffAllSound(), 0);
    EXPECT_EQ(content(3, true), "music");
    EXPECT_TRUE(fs::is_empty("wav1"));
}

TEST_F(SoundSwitchTest, OnlyTheNamesThatExistChange)
{
    make(1, true, "select");
    make(2, false, "sounds");
    // Only row 1 is renamed and counted; row 2 already has its off name, and rows 0 and 3 have
    // neither.
    EXPECT_EQ(extras::TurnOffAllSound(), 1);
    EXPECT_EQ(state(), (State{"none", "off", "off", "none"}));
    // Row 2 counts too, although the call above did not turn it off: the names on disk decide.
    EXPECT_EQ(extras::TurnOnAllSound(), 2);
    EXPECT_EQ(state(), (State{"none", "on", "on", "none"}));
}

TEST_F(SoundSwitchTest, EmptyFolderChangesNothing)
{
    // Swaps the prepared folder for a bare one, so that even the parent folders of rows 0 to 2 are
    // missing.
    fs::current_path(previous);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    EXPECT_EQ(extras::TurnOffAllSound(), 0);
    EXPECT_EQ(extras::TurnOnAllSound(), 0);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(SoundSwitchTest, ButtonsShowTheirMessageWhateverTheRenamesDidAndPassOverAFailingBox)
{
    make(0, true, "intro");
    std::vector<std::string> shown;
    // The prompt comes first and the title second, but they are recorded as title|prompt.
    auto show = [&](const std::string &prompt, const std::string &title) {
        shown.push_back(title + "|" + prompt);
    };
    for (int press = 0; press < 2; ++press)
        extras::Command1_Click(show); // the second press renames nothing
    extras::Command7_Click(show);
    EXPECT_EQ(shown, (std::vector<std::string>{"vKR Sound Remover|All sounds has been disabled",
                                               "vKR Sound Remover|All sounds has been disabled",
                                               "vKR Sound Remover|All sounds has been turned on"}));
    EXPECT_EQ(state(), (State{"on", "none", "none", "none"}));

    auto failingBox = [](const std::string &, const std::string &) {
        throw std::runtime_error("no box");
    };
    // The box's exception must not leave the click, and the state below shows that row 0 is
    // renamed all the same.
    EXPECT_NO_THROW(extras::Command1_Click(failingBox));
    EXPECT_EQ(state(), (State{"off", "none", "none", "none"}));
}

} // namespace
