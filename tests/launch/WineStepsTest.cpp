// The steps before Wine runs, each on its own: finding Wine and the bridge, the environment of the
// prefix, the key read for the client and its hand-over, and Wine's log. Real files in temporary
// folders and a private store; a file that only has to be found stands in for Wine.
#include "handover/HandOver.h"
#include "launch/ClientKey.h"
#include "launch/LaunchFailure.h"
#include "launch/StoreKey.h"
#include "launch/WineLog.h"
#include "launch/WineSetup.h"
#include "platform/paths.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "tests/support/FakeHome.h"
#include "tests/support/KeyTreePrinter.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/StoreSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// The permissions given replace whatever the umask left, so a case gets the same mode on every
// machine.
void makeFile(const std::string &path, const std::string &text, fs::perms perms)
{
    fs::create_directories(fs::path(path).parent_path());
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the permissions change on the next line.
    std::ofstream(path) << text;
    fs::permissions(path, perms);
}

constexpr fs::perms kRunnable = fs::perms::owner_all;
constexpr fs::perms kNotRunnable = fs::perms::owner_read | fs::perms::owner_write;

// The text of the LaunchFailure that `step` throws; empty when it throws none.
std::string failureOf(const std::function<void()> &step)
{
    // Only a LaunchFailure is turned into text. Any other exception passes through and fails the
    // test, so a step cannot fail in the wrong way unnoticed.
    try {
        step();
    } catch (const launch::LaunchFailure &failure) {
        return failure.what();
    }
    return {};
}

std::string fileText(const std::string &path)
{
    // A file that cannot be opened reads as the empty text, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FindWineTest, NamedByWineElseFoundOnPathElseToldWhatIsMissing)
{
    FakeHome home;
    makeFile(home / "bin/wine", "", kRunnable);
    makeFile(home / "locked/wine", "", kNotRunnable);
    fs::create_directories(home / "empty");
    const std::string bin = home / "bin", locked = home / "locked", empty = home / "empty";
    // `found` picks the check: when it is filled, findWine must return it; when it is empty,
    // findWine must throw a failure that contains `told`. For `wine`, std::nullopt and "" are
    // separate cases, a variable that is not set and one set to nothing.
    struct Case {
        const char *what;
        std::optional<std::string> wine, path;
        std::string found; // else the failure holds `told`
        std::string told;
    } cases[] = {
        {"$WINE a path", bin + "/wine", empty, bin + "/wine", ""},
        {"$WINE a file that cannot be run", locked + "/wine", bin, "",
         "Wine is needed to run VKR.exe, a Windows program, but " + locked +
             "/wine cannot be run: Permission denied"},
        {"$WINE missing", home / "nowhere/wine", bin, "",
         "but " + home / "nowhere/wine" + " cannot be run: No such file or directory"},
        {"on PATH, past a wine that cannot be run", std::nullopt, locked + ":" + bin, bin + "/wine",
         ""},
        {"$WINE a name, looked for on PATH", "wine", empty + ":" + bin, bin + "/wine", ""},
        {"$WINE empty: wine", "", bin, bin + "/wine", ""},
        {"the working folder for an empty PATH entry", std::nullopt, empty + "::", "./wine", ""},
        {"nowhere on PATH", "wine64", bin, "",
         "Wine is needed to run VKR.exe, a Windows program, but it is not installed: no "
         "\"wine64\" on PATH"},
    };
    const fs::path here = fs::current_path();
    // An empty PATH entry means the working folder, so the case with two colons finds "./wine"
    // only while the test stands in the folder that holds one. The working folder belongs to the
    // whole process, hence the way back after the loop.
    fs::current_path(bin);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedVariable wine("WINE", c.wine), path("PATH", c.path);
        if (!c.found.empty()) {
            EXPECT_EQ(launch::findWine("VKR.exe"), c.found);
        } else {
            const std::string failure = failureOf([] { (void)launch::findWine("VKR.exe"); });
            // Some cases give just a part of the message, so this looks for it anywhere in the
            // text. When nothing was thrown, `failure` is empty, the search finds nothing and the
            // check fails too.
            EXPECT_NE(failure.find(c.told), std::string::npos) << failure;
        }
    }
    fs::current_path(here);
}

TEST(FindBridgeTest, NamedElseBesideTheProgramElseWhereItIsInstalled)
{
    FakeHome home;
    makeFile(home / "bridge.exe", "MZ", kRunnable);
    {
        ScopedVariable named("KRL_WINE_BRIDGE", home / "bridge.exe");
        EXPECT_EQ(launch::findBridge(), home / "bridge.exe");
        // A bridge that is named but missing is a failure of its own: the message gives the named
        // path, and the folders searched otherwise are not mentioned.
        named.set(home / "missing.exe");
        EXPECT_EQ(failureOf([] { (void)launch::findBridge(); }),
                  "the Wine bridge is missing: " + home / "missing.exe");
    }
    ScopedVariable unnamed("KRL_WINE_BRIDGE", std::nullopt);
    // This test program's folder holds no bridge, nor does the installed place beside it.
    const std::string folder = platform::programFolder();
    const std::string beside = folder + "/kestrin-winebridge.exe";
    const std::string installed = folder + "/../lib/kestrin-launcher/kestrin-winebridge.exe";
    // The failure below can only come when neither place holds a bridge. Stopping here also keeps
    // makeFile from writing over a real one.
    ASSERT_FALSE(fs::exists(beside) || fs::exists(installed));
    EXPECT_EQ(failureOf([] { (void)launch::findBridge(); }),
              "the Wine bridge kestrin-winebridge.exe is missing: it is neither in " + folder +
                  " nor in " + folder + "/../lib/kestrin-launcher");
    // The places are filled in reverse order of preference: the installed bridge is found while it
    // is alone, then the one beside the program wins although both exist.
    makeFile(installed, "MZ", kRunnable);
    EXPECT_EQ(launch::findBridge(), installed);
    makeFile(beside, "MZ", kRunnable);
    EXPECT_EQ(launch::findBridge(), beside);
    // These files lie around the test program's own folder, not in a temporary one. If they
    // stayed, the assertion above would stop the next run.
    fs::remove(beside);
    fs::remove_all(folder + "/../lib");
}

TEST(WineEnvironmentTest, ThePrefixIsNamedAndANewOneAsksNothing)
{
    const std::vector<std::string> launcher = {"HOME=/home/p", "WINEPREFIX=/old",
                                               "WINEDLLOVERRIDES=d3d9=n"};
    struct Case {
        const char *what;
        std::string prefix;
        // False adds "mscoree,mshtml=" to the overrides. An empty load order turns a DLL off, and
        // without these two Wine does not offer to install Mono and Gecko while it makes the
        // prefix.
        bool made;
        std::optional<std::string> overrides; // the launcher's own WINEDLLOVERRIDES
        std::vector<std::string> expected;
    } cases[] = {
        {"a prefix that is made",
         "/p/x",
         true,
         "d3d9=n",
         {"HOME=/home/p", "WINEDLLOVERRIDES=d3d9=n", "WINEPREFIX=/p/x"}},
        {"Wine's default, made", "", true, "d3d9=n", launcher},
        {"a prefix to be made",
         "/p/x",
         false,
         std::nullopt,
         {"HOME=/home/p", "WINEDLLOVERRIDES=mscoree,mshtml=", "WINEPREFIX=/p/x"}},
        {"Wine's default to be made, with the player's overrides",
         "",
         false,
         "d3d9=n",
         {"HOME=/home/p", "WINEDLLOVERRIDES=mscoree,mshtml=;d3d9=n", "WINEPREFIX=/old"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The player's overrides are taken from the process's environment, not from the list
        // passed in: in the third case the list still says d3d9=n, but the variable is not set and
        // the result is "mscoree,mshtml=" alone.
        ScopedVariable overrides("WINEDLLOVERRIDES", c.overrides);
        std::vector<std::string> got = launch::wineEnvironment(launcher, c.prefix, c.made);
        std::vector<std::string> expected = c.expected;
        // The order of the entries does not matter, but their number does: an old WINEPREFIX left
        // beside the new one would still make the lists differ.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
}

TEST(ClientKeyTest, TheKeyAsStoredReachesTheHandOverWhole)
{
    using namespace std::string_literals;
    StoreSandbox store;
    // With nothing stored the key counts as absent, yet its path is filled in; the sub-key below
    // is made under that path.
    const launch::ClientKey none = launch::readClientKey("/p/.wine");
    EXPECT_FALSE(none.keyExists);
    EXPECT_TRUE(none.key.empty());
    EXPECT_EQ(none.keyPath, "SOFTWARE\\Halvane Studios\\KestrinRealm");

    ASSERT_EQ(settings::GameKey().fillFirstRun(), platform::kErrorSuccess);
    // The line break inside the value shows that text is carried whole and not split or cut at a
    // newline.
    ASSERT_EQ(settings::GameKey().write(settings::Server1, "two\nlines"), platform::kErrorSuccess);
    // Of every type, in a sub-key too: as the client or an import left them.
    platform::RegKey sub = 0;
    ASSERT_EQ(platform::RegCreateKeyA(platform::kHkeyLocalMachine, (none.keyPath + "\\Sub").c_str(),
                                      &sub),
              platform::kErrorSuccess);
    // The s suffix keeps the zero bytes. A plain literal would end at the first of them and give a
    // string of one byte instead of four.
    const std::string level = "\x05\x00\x00\x00"s;
    ASSERT_EQ(platform::RegSetValueExA(sub, "Level", 0, 4,
                                       reinterpret_cast<const unsigned char *>(level.data()), 4),
              platform::kErrorSuccess);
    ASSERT_EQ(platform::RegCloseKey(sub), platform::kErrorSuccess);
    const launch::ClientKey key = launch::readClientKey("/p/.wine");
    EXPECT_TRUE(key.keyExists);
    // The list is flat: entry 0 is the client's key itself, and entry 1 is the sub-key, named
    // relative to it.
    ASSERT_EQ(key.key.size(), 2u);
    const std::vector<winebridge::Value> &values = key.key[0].values;
    EXPECT_EQ(values.size(), settings::FirstRunDefaults().size() + 1);
    EXPECT_NE(std::find(values.begin(), values.end(),
                        winebridge::Value{"Server1", platform::kRegSz, "two\nlines"}),
              values.end());
    EXPECT_EQ(key.key[1], (winebridge::Key{"Sub", {{"Level", 4, level}}}));
    EXPECT_EQ(key.lastHandBack, std::nullopt); // no Play has handed anything back yet

    // The message is encoded and decoded again, so the checks below cover both directions. The
    // prefix and the key's path are not arguments here; they travel inside `key`, as readClientKey
    // filled them in.
    const std::optional<winebridge::HandOver> handOver = winebridge::decodeHandOver(
        launch::handOverMessage("VKR.exe", 3, "/games/Kestrin Realm", "/state/hand-back", key));
    ASSERT_TRUE(handOver);
    EXPECT_EQ(handOver->program, "VKR.exe");
    EXPECT_EQ(handOver->windowStyle, 3);
    EXPECT_EQ(handOver->clientFolder, "/games/Kestrin Realm");
    EXPECT_EQ(handOver->handBackFile, "/state/hand-back");
    EXPECT_EQ(handOver->prefix, "/p/.wine");
    EXPECT_EQ(handOver->keyPath, key.keyPath);
    EXPECT_TRUE(handOver->keyExists);
    EXPECT_EQ(handOver->key, key.key);

    // After a hand-back from this prefix, what Wine held then goes with the key; to another
    // prefix, nothing does (its Wine never held it).
    const winebridge::HandBack back{"/p/.wine", key.key};
    ASSERT_EQ(launch::mirrorHandBack(back), platform::kErrorSuccess);
    EXPECT_EQ(launch::readClientKey("/p/.wine").lastHandBack, key.key);
    // This prefix begins with the whole text of the one handed back from, so a comparison of
    // beginnings alone would wrongly match it.
    EXPECT_EQ(launch::readClientKey("/p/.wine-other").lastHandBack, std::nullopt);
}

TEST(ClientKeyTest, AStoreThatCannotBeReadStopsTheStartAndSaysWhy)
{
    StoreSandbox store;
    std::ofstream(store.folder() + "/registry.sqlite") << "a file of the player's, not a store";
    const std::string failure = failureOf([] { (void)launch::readClientKey("/p/.wine"); });
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // message begins.
    EXPECT_EQ(failure.rfind("reading the game's settings for the client: ", 0), 0u) << failure;
    EXPECT_NE(failure.find("(error 1009)"), std::string::npos) << failure;
}

TEST(WineLogTest, MadeAnewOwnerOnlyWhereNothingPlantedIsFollowed)
{
    FakeHome home;
    ScopedVariable state("XDG_STATE_HOME", home / "state");
    const std::string folder = home / "state/kestrin-launcher", path = folder + "/wine.log";
    {
        launch::WineLog log;
        EXPECT_EQ(log.path(), path);
        EXPECT_EQ(log.named(), "\nWine's output is in " + path);
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_uid, geteuid());
        ASSERT_EQ(write(log.fd(), "the first Play\n", 15), 15);
    }
    // At the next Play, a link that another program planted under the log's name is replaced,
    // and what it points at is left as it was.
    makeFile(home / "letters.txt", "the player's own\n", kNotRunnable);
    // A link cannot be created under a name that is taken, so the first log has to go first.
    fs::remove(path);
    fs::create_symlink(home / "letters.txt", path);
    {
        launch::WineLog log;
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(fileText(path), "");
        // The ending is 16 bytes long: 13 of words, then newline, space, newline. The tail is the
        // last 1500 bytes, so 1484 of the x's remain, and the trailing white space is cut only
        // after that, which leaves 1497 characters.
        const std::string text = std::string(2000, 'x') + "the last line\n \n";
        ASSERT_EQ(write(log.fd(), text.data(), text.size()), ssize_t(text.size()));
        EXPECT_EQ(log.tail(), std::string(1500 - 16, 'x') + "the last line");
    }
    EXPECT_EQ(fileText(home / "letters.txt"), "the player's own\n");

    state.set("relative/state"); // not a place: the home's
    EXPECT_EQ(launch::WineLog().path(), home / ".local/state/kestrin-launcher/wine.log");

    // A folder that others may write: an unnamed file, which no message names.
    state.set(home / "state");
    // The folder is opened to everyone before the log is made, because the place is chosen when
    // the WineLog is constructed.
    fs::permissions(folder, fs::perms::all);
    launch::WineLog log;
    EXPECT_EQ(log.path(), "");
    EXPECT_EQ(log.named(), "");
    // Without a path the descriptor still takes output and tail() still reads it back, so a
    // failure message can quote Wine even when it cannot name a file.
    ASSERT_EQ(write(log.fd(), "unnamed\n", 8), 8);
    EXPECT_EQ(log.tail(), "unnamed");
}

} // namespace
