// Start-up's Load over the states a store can be in, and "Play VKR" over store failures and
// client states, decided by the core alone: the window's steps and message boxes are recorded,
// the store is a real one in a folder of the test's own, its disk faults are injected
// (FaultyDisk.h), and the client is a real program (a shell script that notes its start). Each
// case runs as a launcher start of its own, in a child process, as the instance flag and the
// store's connection belong to a process.
#include "CoreTest.h"
#include "app/core/GameClient.h"
#include "app/core/LauncherCore.h"
#include "platform/registry_sqlite.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/KeyListing.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"

#include <gtest/gtest.h>

#include <fnmatch.h>
#include <sys/file.h>
#include <sys/prctl.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace coretest
{
namespace
{

const std::string kSubKey = settings::GameKeyPath.substr(settings::GameKeyPath.find('\\') + 1);

// "none", "filled" (exactly the first-run fill), "error N" when the key cannot be opened, or
// "held:" with each value as name=text, in name order.
std::string gameKeyState()
{
    platform::RegKey key = 0;
    platform::RegStatus status = platform::RegOpenKeyExA(
        platform::kHkeyLocalMachine, kSubKey.c_str(), 0, platform::kKeyRead, &key);
    if (status == platform::kErrorFileNotFound)
        return "none";
    if (status != platform::kErrorSuccess)
        return "error " + std::to_string(status);
    platform::CloseReadKey(key);
    std::map<std::string, std::string> held =
        storetest::valueTexts(platform::kHkeyLocalMachine, kSubKey).value_or(decltype(held){});
    const auto &defaults = settings::FirstRunDefaults();
    if (held == std::map<std::string, std::string>(defaults.begin(), defaults.end()))
        return "filled";
    std::string line = "held:";
    for (const auto &[name, text] : held)
        line += " " + name + "=" + text;
    return line;
}

// A message box as one line: caption|icon (i or -)|prompt, the prompt's line breaks as " / ".
std::string boxLine(const app::Message &message)
{
    std::string prompt = message.prompt;
    for (std::size_t at; (at = prompt.find('\n')) != std::string::npos;)
        prompt.replace(at, 1, " / ");
    return message.caption + "|" + (message.icon == app::MessageIcon::Information ? "i" : "-") +
           "|" + prompt;
}

// Whether each line matches the pattern at its place (fnmatch: * for any text), and as many.
::testing::AssertionResult linesMatch(const std::vector<std::string> &lines,
                                      const std::vector<std::string> &patterns)
{
    bool same = lines.size() == patterns.size();
    for (std::size_t i = 0; same && i < lines.size(); ++i)
        same = fnmatch(patterns[i].c_str(), lines[i].c_str(), 0) == 0;
    if (same)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "got:";
    for (const std::string &line : lines)
        failure << "\n  " << line;
    failure << "\nwanted:";
    for (const std::string &pattern : patterns)
        failure << "\n  " << pattern;
    return failure;
}

// "--load": Load with recording steps, in the working directory as the client folder. "--play
// ADDRESS": Play with the address box's text. "--plant NAME=TEXT...": the game key with these
// values ("--plant" alone: the key without values). Each prints what the window was asked to do,
// then its result and the key.
int loadMain()
{
    unsetenv("DISPLAY"); // no X server: no window of the client can be found
    std::vector<std::string> said;
    const app::LoadSteps steps{
        [&](const app::Message &message) { said.push_back("box " + boxLine(message)); },
        [&] { said.push_back("StartStatusProbe"); },
        [&] { said.push_back("FillServerAddressBox"); },
        [&] { said.push_back("PointWebPanes"); },
    };
    bool shown = false;
    if (std::optional<std::string> failure = app::RunGuarded([&] { shown = app::Load(steps); }))
        said.push_back("failure " + *failure);
    for (const std::string &line : said)
        std::printf("%s\n", line.c_str());
    std::printf("Load=%s\nkey=%s\n", shown ? "shown" : "ended", gameKeyState().c_str());
    return 0;
}

int playMain(const std::string &address)
{
    std::vector<std::string> said;
    bool unload = false;
    if (std::optional<std::string> failure = app::RunGuarded([&] {
            unload = app::Command4_Click(address, [&](const app::Message &message) {
                said.push_back("box " + boxLine(message));
            });
        }))
        said.push_back("failure " + *failure);
    for (const std::string &line : said)
        std::printf("%s\n", line.c_str());
    std::printf("Play=%s\n", unload ? "unload" : "stay");
    for (const std::string *name : {&settings::Server1, &settings::Server3}) {
        // No value is a key that cannot be opened; the read's blanks, a value that is not set.
        store::ReadResult read = settings::GameKey().read(*name);
        const std::string text = !read.hasValue()                       ? "(no key)"
                                 : read.text() == std::string(255, ' ') ? "(not set)"
                                                                        : read.text();
        std::printf("%s=%s\n", name->c_str(), text.c_str());
    }
    return 0;
}

int plantMain(int argc, char **argv)
{
    platform::RegTexts texts;
    for (int i = 2; i < argc; ++i) {
        const std::string entry = argv[i];
        texts.emplace_back(entry.substr(0, entry.find('=')), entry.substr(entry.find('=') + 1));
    }
    return platform::RegSetTextValues(platform::kHkeyLocalMachine, kSubKey.c_str(), texts);
}

} // namespace

int startupChildMain(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--load" && argc == 2)
        return loadMain();
    if (mode == "--play" && argc == 3)
        return playMain(argv[2]);
    if (mode == "--plant")
        return plantMain(argc, argv);
    return -1;
}

} // namespace coretest

namespace
{

using coretest::linesMatch;
using storetest::runSelf;

// An environment entry for the children started while the object lives.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const std::string &value) : name_(name)
    {
        if (!value.empty())
            setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { unsetenv(name_); }

private:
    const char *name_;
};

// The faults of a case's disk, given to the launcher start it runs.
struct Faults {
    Faults(std::string disk = {}, std::string eio = {})
        : diskKib(std::move(disk)), eioAt(std::move(eio))
    {
    }
    std::string diskKib; // "full": no room left beside what the store holds
    std::string eioAt;
};

std::vector<std::string> linesOf(const std::string &out)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    return lines;
}

// A client folder of the test's own as the working directory, and a store beside it.
class StartupAndPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "krl-core-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(folder_);
        // The client the launcher starts would outlive the child that started it: it becomes
        // this process's child, so that the test can wait for it to end.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    void TearDown() override
    {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Runs a launcher start in a child with the faults, and waits for what it started to end.
    std::vector<std::string> run(const std::vector<std::string> &args, const Faults &faults)
    {
        const std::string store = fs::path(platform::registryStorePath()).parent_path();
        const std::string disk =
            faults.diskKib == "full" ? std::to_string(faultydisk::usedKib(store)) : faults.diskKib;
        ScopedVariable diskKib(faultydisk::kDiskKib, disk), eioAt(faultydisk::kEioAt, faults.eioAt);
        storetest::SelfRun child = runSelf(args);
        EXPECT_EQ(child.exitCode, 0);
        while (waitpid(-1, nullptr, 0) > 0) {
        }
        return linesOf(child.out);
    }

public:
    void plantFilledKey() { ASSERT_EQ(settings::GameKey().fillFirstRun(), 0); }
    void plantClient(bool executable)
    {
        std::ofstream(app::ClientExecutable) << "#!/bin/sh\necho \"$PWD\" > started\n";
        fs::permissions(app::ClientExecutable,
                        executable ? fs::perms::owner_all : fs::perms::owner_read);
    }
    bool clientStarted() const { return fs::exists(folder_ / "started"); }

protected:
    StoreSandbox sandbox;
    fs::path folder_, previous_;
};

const char *const kSteps[] = {"StartStatusProbe", "FillServerAddressBox", "PointWebPanes"};

std::vector<std::string> withSteps(std::vector<std::string> boxes, const std::string &key)
{
    std::vector<std::string> lines(std::begin(kSteps), std::end(kSteps));
    lines.insert(lines.end(), boxes.begin(), boxes.end());
    lines.push_back("Load=shown");
    lines.push_back("key=" + key);
    return lines;
}

const std::string kUnstorable =
    "box Private VKR Client Launcher|-|The game's settings cannot be stored. *";

TEST_F(StartupAndPlayTest, LoadOverTheStatesOfTheStore)
{
    struct Case {
        const char *name;
        std::function<void(StartupAndPlayTest &)> plant;
        Faults faults;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no store yet: the first start fills the key", {}, {}, withSteps({}, "filled")},
        {"a key the player wrote is left as it is",
         [](StartupAndPlayTest &) {
             ASSERT_EQ(runSelf({"--plant", "Graphic=1"}).exitCode, 0);
         },
         {},
         withSteps({}, "held: Graphic=1")},
        {"a key that an earlier fill left unfinished is filled",
         [](StartupAndPlayTest &) {
             ASSERT_EQ(runSelf({"--plant", "ColorBPP=16", "MUSIC=OFF"}).exitCode, 0);
         },
         {},
         withSteps({}, "filled")},
        {"a damaged store is set aside, said once, and made anew",
         [](StartupAndPlayTest &t) {
             t.plantFilledKey();
             ASSERT_TRUE(storetest::damageIndexes(platform::registryStorePath()));
         },
         {},
         withSteps({"box Private VKR Client Launcher|i|The settings store \"*\" was damaged. It "
                    "has been kept, unchanged, as \"*.damaged-*\", and a new store is made in its "
                    "place."},
                   "filled")},
        {"a file that is no store is left, and said",
         [](StartupAndPlayTest &) { storetest::writeNonDatabase(platform::registryStorePath()); },
         {},
         withSteps({kUnstorable + "(error 1009)*is damaged or is not a settings store*"},
                   "error 1009")},
        {"a full disk at the first start: nothing can be stored, and that is said",
         {},
         {"0"},
         withSteps({kUnstorable + "The disk is full (error 112)*not enough space on the disk."},
                   "none")},
        {"a disk that fails at its first write",
         {},
         {"", "1"},
         withSteps({kUnstorable + "(error 1016)*"}, "none")},
        {"a full disk once the key is there: nothing to say at the start",
         [](StartupAndPlayTest &t) { t.plantFilledKey(); },
         {"full"},
         withSteps({}, "filled")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreSandbox store;
        if (c.plant)
            c.plant(*this);
        EXPECT_TRUE(linesMatch(run({"--load"}, c.faults), c.lines));
    }
}

TEST_F(StartupAndPlayTest, LoadEndsAtAGuardBeforeItTouchesTheStore)
{
    std::ofstream("krReg.rgx") << "stale";
    // Another launcher on the same store holds its flag.
    const std::string lock =
        fs::path(platform::registryStorePath()).parent_path() / "kestrin-launcher.lock";
    int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(
        linesMatch(run({"--load"}, {}), {"box VKR Launcher|i|You should run 1 launcher at the time",
                                         "Load=ended", "key=none"}));
    EXPECT_FALSE(fs::exists("krReg.rgx")) << "the stale marker goes before the guards";
    close(fd);

    // A marker that is a folder is left, and the start goes on.
    fs::create_directory("krReg.rgx");
    EXPECT_TRUE(linesMatch(run({"--load"}, {}), withSteps({}, "filled")));
    EXPECT_TRUE(fs::is_directory("krReg.rgx"));
}

TEST_F(StartupAndPlayTest, PlayOverStoreFailuresAndClients)
{
    const std::string address = "  10.1.2.3 \"quoted\"; $(x) ";
    const std::string unwritten =
        "box Private VKR Client Launcher|-|The server's address could not be written into the "
        "game's settings (Server1), so the game was not started: it would connect to another "
        "server. /  / ";
    struct Case {
        const char *name;
        std::function<void(StartupAndPlayTest &)> plant;
        Faults faults;
        std::vector<std::string> lines;
        bool started;
    };
    auto withKey = [](bool executable) {
        return [executable](StartupAndPlayTest &t) {
            t.plantFilledKey();
            t.plantClient(executable);
        };
    };
    const Case cases[] = {
        {"a client and its key: the address written as it stands, the client started",
         withKey(true),
         {},
         {"Play=unload", "Server1=" + address, "Server3=" + address},
         true},
        {"no client in the folder",
         [](StartupAndPlayTest &t) { t.plantFilledKey(); },
         {},
         {"box VKRSrv Kestrin Realm Launcher|i|Run Launcher from vKR client folder", "Play=stay",
          "Server1=(not set)", "Server3=(not set)"},
         false},
        {"the client's name is a folder",
         [](StartupAndPlayTest &t) {
             t.plantFilledKey();
             fs::create_directory(app::ClientExecutable);
         },
         {},
         {"box VKRSrv Kestrin Realm Launcher|i|Run Launcher from vKR client folder", "Play=stay",
          "Server1=(not set)", "Server3=(not set)"},
         false},
        {"a client that cannot be started: the failure, after the address is written",
         withKey(false),
         {},
         {"failure *VKR.exe*", "Play=stay", "Server1=" + address, "Server3=" + address},
         false},
        {"a store that is no store",
         [](StartupAndPlayTest &t) {
             storetest::writeNonDatabase(platform::registryStorePath());
             t.plantClient(true);
         },
         {},
         {unwritten + "The settings store is damaged, or is not the launcher's (error 1009)*",
          "Play=stay", "Server1=(no key)", "Server3=(no key)"},
         false},
        {"no game key",
         [](StartupAndPlayTest &t) { t.plantClient(true); },
         {},
         {unwritten + "The game's settings key does not exist (error 2)*", "Play=stay",
          "Server1=(no key)", "Server3=(no key)"},
         false},
        {"a full disk",
         withKey(true),
         {"full"},
         {unwritten + "The disk is full (error 112)*", "Play=stay", "Server1=(not set)",
          "Server3=(not set)"},
         false},
        {"a disk that fails at its next write",
         withKey(true),
         {"", "1"},
         {unwritten + "* (error 1016)*", "Play=stay", "Server1=(not set)", "Server3=(not set)"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreSandbox store;
        for (const char *left : {app::ClientExecutable, "started"})
            fs::remove_all(left);
        c.plant(*this);
        const std::string before = storetest::fileBytes(platform::registryStorePath());
        EXPECT_TRUE(linesMatch(run({"--play", address}, c.faults), c.lines));
        EXPECT_EQ(clientStarted(), c.started);
        if (c.started) {
            EXPECT_EQ(storetest::fileBytes("started"), fs::canonical(".").string() + "\n");
        }
        if (std::string(c.name) == "a store that is no store") {
            EXPECT_TRUE(storetest::fileBytes(platform::registryStorePath()) == before);
        }
    }
}

} // namespace
