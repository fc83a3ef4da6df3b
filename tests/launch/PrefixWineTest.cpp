// The Wine a prefix was made with, as the game managers name it in their own configuration: the
// few keys read from YAML and JSON, then each manager's files planted in a home of the test's own
// with stand-in Wine builds (shell scripts that answer as Wine running the bridge does: real
// child processes), and the order in which the launcher takes a Wine.
#include "launch/PrefixWine.h"
#include "handover/HandOver.h"
#include "launch/ManagerConfig.h"
#include "launch/WineSetup.h"
#include "tests/support/FakeHome.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace
{

namespace fs = std::filesystem;
using Scalars = std::map<std::string, std::string>;

// Missing parent folders are made first, since an ofstream creates a file but no folder. Planting
// the same path again replaces its text.
void plant(const std::string &path, const std::string &text)
{
    // The stream is a temporary: the text is flushed and the file closed when this statement ends,
    // so code or a child process that opens it next finds all of it.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// A Wine build's program at `wine`: run with the bridge and nothing handed over, it answers as
// the bridge does; without its 32-bit part it fails as such a Wine does.
std::string plantWine(const std::string &wine, bool runs32Bit = true)
{
    plant(wine, runs32Bit ? std::string("#!/bin/sh\necho \"") + winebridge::FailedWord +
                                " nothing was handed over\"\n"
                          : "#!/bin/sh\necho 'wine: could not load kernel32.dll' >&2\nexit 1\n");
    // A newly written file has no execute permission, and this script is started as a program in
    // its own right.
    fs::permissions(wine, fs::perms::owner_all);
    return wine;
}

// A prefix as Wine makes it.
std::string plantPrefix(const std::string &prefix)
{
    plant(prefix + "/system.reg", "WINE REGISTRY Version 2\n");
    // The game folder below drive_c is the one WineChoiceTest makes its working folder.
    fs::create_directories(prefix + "/drive_c/Games/KR");
    return prefix;
}

TEST(ManagerConfigTest, YamlBlockMappingsGiveTheirScalarsByPath)
{
    // Keys are joined with dots, so `exe` below `game` is "game.exe". Values come out as YAML
    // means them: '/g/it''s' gives /g/it's, the blank after lutris-7.2 and the carriage return
    // after caffe-9 are dropped, and of `k: 1` and `k: 2` the later one stays.
    const struct {
        const char *what, *text;
        Scalars expected;
    } cases[] = {
        {"nested, quoted and commented",
         "game:\n  exe: \"/g/a b.exe\"\n  prefix: '/g/it''s' # the prefix\nwine:\n"
         "  version: lutris-7.2 \n",
         {{"game.exe", "/g/a b.exe"}, {"game.prefix", "/g/it's"}, {"wine.version", "lutris-7.2"}}},
        {"sequences and what is in them are passed over",
         "game:\n  args:\n  - -x\n  - prefix: /no\n  prefix: /yes\n",
         {{"game.prefix", "/yes"}}},
        {"a block scalar's lines are no keys",
         "Notes: |\n  Runner: not-this\nRunner: soda-7.0\n",
         {{"Runner", "soda-7.0"}}},
        {"flow collections are no scalars; a key at a lower indent closes the mapping",
         "DLL_Overrides: {}\nParameters:\n    dxvk: true\nRunner: caffe-9\r\n",
         {{"Parameters.dxvk", "true"}, {"Runner", "caffe-9"}}},
        {"a colon inside a value or a quoted key",
         "\"a:b\": c\nurl: http://x/y\n",
         {{"a:b", "c"}, {"url", "http://x/y"}}},
        {"comments, documents and a key given twice", "---\n# c\nk: 1\nk: 2\n...\n", {{"k", "2"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Whole maps are compared, so a key that should have been passed over fails the case just
        // as a missing one does.
        EXPECT_EQ(launch::yamlScalars(c.text), c.expected);
    }
}

TEST(ManagerConfigTest, JsonObjectsGiveTheirStringsByPathAndAnythingElseNothing)
{
    // Two kinds of nothing are told apart: well-formed text without strings gives an empty map,
    // malformed text gives nullopt. A hundred nested arrays are well-formed JSON and are refused
    // all the same, for their depth. In the escapes case the pair d83d, de00 joins to U+1F600,
    // which is f0 9f 98 80 in UTF-8.
    const struct {
        const char *what;
        std::string text;
        std::optional<Scalars> expected;
    } cases[] = {
        {"a game's configuration",
         R"({"Game": {"winePrefix": "/p", "wineVersion": {"bin": "/w/bin/wine", "type": "wine"},
             "n": 1.5e2, "ok": true, "env": [{"bin": "no"}], "none": null}, "version": "v0"})",
         Scalars{{"Game.winePrefix", "/p"},
                 {"Game.wineVersion.bin", "/w/bin/wine"},
                 {"Game.wineVersion.type", "wine"},
                 {"version", "v0"}}},
        {"escapes, a surrogate pair among them", R"({"a": "q\"b\\s\/n\nt\tu\u00e9\ud83d\ude00"})",
         Scalars{{"a", "q\"b\\s/n\nt\tu\xc3\xa9\xf0\x9f\x98\x80"}}},
        {"empty containers", R"({"a": {}, "b": []})", Scalars{}},
        {"cut short", R"({"a": "b")", std::nullopt},
        {"an unknown escape", R"({"a": "\q"})", std::nullopt},
        {"text after the value", R"({} x)", std::nullopt},
        {"a lone high surrogate", R"({"a": "\ud83d"})", std::nullopt},
        {"nesting beyond any manager's", std::string(100, '[') + std::string(100, ']'),
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(launch::jsonStrings(c.text), c.expected);
    }
}

// Each case plants a prefix, one manager's files and the Wine builds they may name, then asks for
// the prefix's Wine. The home is shared by the cases and emptied between them.
TEST(ManagerWineTest, EachManagersConfigurationNamesThePrefixsRunner)
{
    FakeHome home;
    // These are the folders in which the managers keep their runners and prefixes below the home.
    // Heroic and Bottles also occur below .var/app, where their Flatpaks keep their data.
    const std::string lutrisRunners = home / ".local/share/lutris/runners/wine";
    const std::string heroicTools = home / ".config/heroic/tools";
    const std::string bottles = home / ".local/share/bottles";
    const std::string flatBottles = home / ".var/app/com.usebottles.bottles/data/bottles";
    const std::string steam = home / ".local/share/Steam/steamapps";
    // The expected value has three shapes. With all fields set, the runner was found; with manager
    // and runner but an empty wine, as for gone-1, the manager knows the prefix but its runner is
    // not there; with all empty, no manager's word counts, as for the version ../../../../bin,
    // which is not even reported as a missing runner.
    struct Case {
        const char *what;
        std::string prefix;
        std::vector<std::pair<std::string, std::string>> files; // planted: path, text
        std::vector<std::string> wines;                         // planted Wine builds
        launch::PrefixWine expected;
    } cases[] = {
        {"Lutris: the game whose prefix it is names its runner",
         home / "Games/kr",
         {{home / ".config/lutris/games/other-1.yml",
           "game:\n  prefix: " + home / "Games/other" + "\nwine:\n  version: lutris-old\n"},
          {home / ".config/lutris/games/kr-2.yml",
           "game:\n  exe: x.exe\n  prefix: ~/Games/kr/\nwine:\n  version: wine-ge-8-26\n"}},
         {lutrisRunners + "/wine-ge-8-26/bin/wine", lutrisRunners + "/lutris-old/bin/wine"},
         {lutrisRunners + "/wine-ge-8-26/bin/wine", "Lutris", "wine-ge-8-26"}},
        {"Lutris: a game without a version takes the runner's default, games in the data folder",
         home / "Games/kr",
         {{home / ".local/share/lutris/games/kr.yml", "game:\n  prefix: " + home / "Games/kr\n"},
          {home / ".config/lutris/runners/wine.yml", "wine:\n  version: lutris-7.2\n"}},
         {lutrisRunners + "/lutris-7.2/bin/wine"},
         {lutrisRunners + "/lutris-7.2/bin/wine", "Lutris", "lutris-7.2"}},
        {"Lutris: a runner that is gone names no Wine",
         home / "Games/kr",
         {{home / ".config/lutris/games/kr.yml",
           "game:\n  prefix: " + home / "Games/kr\nwine:\n  version: gone-1\n"}},
         {},
         {"", "Lutris", "gone-1"}},
        {"Lutris: a version that is a path leads nowhere",
         home / "Games/kr",
         {{home / ".config/lutris/games/kr.yml",
           "game:\n  prefix: " + home / "Games/kr\nwine:\n  version: ../../../../bin\n"}},
         {},
         {}},
        {"Heroic: a Wine build named by its bin",
         home / "Games/Heroic/Prefixes/default/Kr",
         {{home / ".config/heroic/GamesConfig/Kr.json",
           R"({"Kr": {"winePrefix": ")" + home / "Games/Heroic/Prefixes/default/Kr" +
               R"(", "wineVersion": {"bin": ")" + heroicTools + R"(/wine/GE-8/bin/wine",
               "name": "Wine - GE-8", "type": "wine"}}, "version": "v0"})"}},
         {heroicTools + "/wine/GE-8/bin/wine"},
         {heroicTools + "/wine/GE-8/bin/wine", "Heroic", "Wine - GE-8"}},
        {"Heroic: a Proton's Wine is files/bin/wine beside its script",
         home / "Games/Heroic/Prefixes/default/Kr",
         {{home / ".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/Kr.json",
           R"({"Kr": {"winePrefix": ")" + home / "Games/Heroic/Prefixes/default/Kr" +
               R"(", "wineVersion": {"bin": ")" + heroicTools + R"(/proton/P9/proton",
               "name": "Proton - P9", "type": "proton"}}})"}},
         {heroicTools + "/proton/P9/files/bin/wine"},
         {heroicTools + "/proton/P9/files/bin/wine", "Heroic", "Proton - P9"}},
        {"Bottles: the bottle's own Runner, beside the bottles",
         bottles + "/bottles/KR",
         {{bottles + "/bottles/KR/bottle.yml", "Name: KR\nRunner: soda-7.0-9\nArch: win64\n"}},
         {bottles + "/runners/soda-7.0-9/bin/wine"},
         {bottles + "/runners/soda-7.0-9/bin/wine", "Bottles", "soda-7.0-9"}},
        {"Bottles in its Flatpak, with a runner built as Proton is",
         flatBottles + "/bottles/KR",
         {{flatBottles + "/bottles/KR/bottle.yml", "Runner: 'ge-proton9-1'\n"}},
         {flatBottles + "/runners/ge-proton9-1/files/bin/wine"},
         {flatBottles + "/runners/ge-proton9-1/files/bin/wine", "Bottles", "ge-proton9-1"}},
        {"Bottles: the system's own Wine is no runner of Bottles'",
         bottles + "/bottles/KR",
         {{bottles + "/bottles/KR/bottle.yml", "Runner: sys-wine-9.0\n"}},
         {},
         {}},
        {"Steam: the Proton that config_info names",
         steam + "/compatdata/4242/pfx",
         {{steam + "/compatdata/4242/config_info",
           "GE-Proton9-1\n" + steam + "/common/GE-Proton9-1/files/share/fonts/\n" + steam +
               "/common/GE-Proton9-1/files/lib/\n"}},
         {steam + "/common/GE-Proton9-1/files/bin/wine"},
         {steam + "/common/GE-Proton9-1/files/bin/wine", "Steam", "GE-Proton9-1"}},
        {"a prefix no manager keeps", home / ".wine-kr", {}, {}, {}},
    };
    // In the first case lutris-old is planted too, so taking the wrong game's file would yield a
    // Wine that exists and the comparison would show it. The right file writes the prefix as
    // ~/Games/kr/, which has to match the full path without the closing slash.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The Steam case's prefix is the pfx folder, while config_info lies one level above it, in
        // the folder named by the game's number.
        plantPrefix(c.prefix);
        for (const auto &[path, text] : c.files)
            plant(path, text);
        for (const std::string &wine : c.wines)
            plantWine(wine);
        const launch::PrefixWine found = launch::managerWineFor(c.prefix, home.path());
        // The fields are compared one by one so that a failure shows which of them is wrong.
        EXPECT_EQ(found.wine, c.expected.wine);
        EXPECT_EQ(found.manager, c.expected.manager);
        EXPECT_EQ(found.runner, c.expected.runner);
        // What one case planted must not answer for the next: several Lutris cases use the same
        // prefix Games/kr, and a kr-2.yml left behind would still name wine-ge-8-26 for it.
        for (const char *planted : {".config", ".local", ".var", "Games"})
            fs::remove_all(home / planted);
    }
}

TEST(ManagerWineTest, OnlyTheManagersFilesOfThePlayersOwnNameAWine)
{
    // A file with a second name may be another user's to change (a hard link to their file).
    FakeHome home;
    // The runner stays in place throughout, so the change of answer below can come from the
    // configuration file alone.
    const std::string runner = plantWine(home / ".local/share/lutris/runners/wine/w/bin/wine");
    plant(home / ".config/lutris/games/kr.yml",
          "game:\n  prefix: " + home / "Games/kr\nwine:\n  version: w\n");
    // The same file with a single name is accepted first; without this check the refusal below
    // could have some other cause.
    EXPECT_EQ(launch::managerWineFor(plantPrefix(home / "Games/kr"), home.path()).wine, runner);
    // A hard link leaves the path, text and owner of kr.yml as they were and raises its link count
    // from 1 to 2.
    fs::create_hard_link(home / ".config/lutris/games/kr.yml", home / "theirs.yml");
    // An empty manager means that the file was passed over altogether, not that its runner was
    // missing.
    EXPECT_EQ(launch::managerWineFor(home / "Games/kr", home.path()).manager, "");
}

// A Lutris prefix at ~/Games/kr whose runner `wine-ge` is planted, with or without its 32-bit
// part, and a client folder in it as the working folder, the bridge a file to be found.
class WineChoiceTest : public ::testing::Test
{
protected:
    // The runner's program is not planted here: each test plants the kind it needs. The Wine on
    // PATH is planted for all of them, as the one to fall back on.
    void SetUp() override
    {
        plantPrefix(home / "Games/kr");
        plant(home / ".config/lutris/games/kr.yml",
              "game:\n  prefix: " + home / "Games/kr\nwine:\n  version: wine-ge\n");
        plant(home / "bridge.exe", "MZ");
        plantWine(onPath);
        // Remembered before the change, since the working folder belongs to the whole process and
        // TearDown has to put it back.
        previous_ = fs::current_path();
        fs::current_path(home / "Games/kr/drive_c/Games/KR");
    }
    void TearDown() override
    {
        fs::current_path(previous_);
        // The chosen Wine outlives a test, so one left set would come first in the next test of
        // the same process.
        launch::setChosenWine({});
    }

    // Members are initialised in the order of declaration, and those below build their paths from
    // the home, so it has to stay first.
    FakeHome home;
    ScopedVariable bridge{"KRL_WINE_BRIDGE", home / "bridge.exe"};
    // Changing the working folder does not update PWD, so an inherited value would still name the
    // folder the tests were started in.
    ScopedVariable pwd{"PWD", std::nullopt};
    // With no prefix given from outside, the one to use has to follow from the working folder.
    ScopedVariable prefix{"WINEPREFIX", std::nullopt};
    const std::string runner = home / ".local/share/lutris/runners/wine/wine-ge/bin/wine";
    const std::string onPath = home / "bin/wine";
    ScopedVariable path{"PATH", home / "bin"};
    fs::path previous_;
};

TEST_F(WineChoiceTest, WineOverridesTheRunnerWhichOverridesWineOnPath)
{
    // All three Wines are there and able to run the bridge, so the order of preference alone
    // decides between them.
    plantWine(runner);
    const std::string other = plantWine(home / "other/wine");
    const struct {
        const char *what;
        std::optional<std::string> wine;
        std::string expected;
    } cases[] = {
        {"the prefix's runner", std::nullopt, runner},
        {"WINE, given", other, other},
        {"WINE empty: as not given", "", runner},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set for one round and ended with it, so that no case sees the WINE of the one before.
        ScopedVariable wine("WINE", c.wine);
        EXPECT_EQ(launch::prepareWine("VKR.exe").wine, c.expected);
    }
}

TEST_F(WineChoiceTest, ARunnerThatCannotRunTheBridgeGivesWayToWineOnPath)
{
    // A WINE from the tester's own environment would override the runner and hide what is tested
    // here.
    ScopedVariable wine("WINE", std::nullopt);
    const struct {
        const char *what;
        bool planted, runs32Bit;
    } cases[] = {
        {"no 32-bit part", true, false},
        {"not there", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the script planted for the first case would still be there in the second,
        // whose runner has to be missing.
        fs::remove_all(home / ".local/share/lutris/runners");
        if (c.planted)
            plantWine(runner, c.runs32Bit);
        EXPECT_EQ(launch::prepareWine("VKR.exe").wine, onPath);
    }
}

// Whether the runner runs the bridge costs a Wine start: the warm-up's answer serves Play, while a
// runner that could not run it is asked again (the player may have installed its 32-bit part).
TEST_F(WineChoiceTest, ARunnerThatRanTheBridgeIsNotAskedAgain)
{
    ScopedVariable wine("WINE", std::nullopt);
    const std::string runs = home / "runs";
    // The failing runner goes first because both rounds use the same path: a failure is asked
    // about again, so the second round's script gets its turn, whereas the answer of a runner that
    // ran the bridge is kept.
    for (bool runs32Bit : {false, true}) {
        SCOPED_TRACE(runs32Bit ? "ran the bridge" : "could not run it");
        // The scripts append, so the count has to start from nothing. In the first round there is
        // no file yet, which remove does not treat as an error.
        fs::remove(runs);
        // A bare echo appends one empty line, so the file holds one newline for each start of the
        // runner, whatever the script answers afterwards.
        plant(runner, "#!/bin/sh\necho >>'" + runs + "'\n" +
                          (runs32Bit ? std::string("echo \"") + winebridge::FailedWord +
                                           " nothing was handed over\"\n"
                                     : "exit 1\n"));
        fs::permissions(runner, fs::perms::owner_all);
        for (int play = 0; play < 2; ++play)
            EXPECT_EQ(launch::prepareWine("VKR.exe").wine, runs32Bit ? runner : onPath);
        std::ifstream asked(runs);
        const auto times = std::count(std::istreambuf_iterator<char>(asked), {}, '\n');
        // Two plays start the failing runner twice, once each, and the working one once in all.
        // The count thus also shows that a single play does not ask the same runner twice.
        EXPECT_EQ(times, runs32Bit ? 1 : 2);
    }
}

// The runner is planted and able to run the bridge, so taking the kept Wine is a matter of order
// and not of need.
TEST_F(WineChoiceTest, TheWineKeptWithTheChosenFolderComesFirstWhileItIsThere)
{
    ScopedVariable wine("WINE", std::nullopt);
    plantWine(runner);
    const std::string kept = plantWine(home / "kept/bin/wine");
    launch::setChosenWine(kept);
    EXPECT_EQ(launch::prepareWine("VKR.exe").wine, kept);
    // The choice itself stays set; its program is gone, and that alone makes the launcher pass on
    // to the prefix's runner.
    fs::remove_all(home / "kept");
    EXPECT_EQ(launch::prepareWine("VKR.exe").wine, runner);
}

} // namespace
