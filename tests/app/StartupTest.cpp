// Start-up of the real launcher program: the stale marker file, the two guards, and a failure that
// nothing handles. Each launcher runs as a process of its own on the test's X display; the game
// client's window is a real X window made by the test.
#include "app/core/GameClient.h"
#include "platform/registry_sqlite.h"
#include "platform/registry_sqlite_file.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "tests/support/ClientFolder.h"
#include "tests/support/Planted.h"
#include "tests/support/StoreTestHelpers.h"
#include "tests/support/X11Windows.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QString kSingleInstance = "VKR Launcher\tinformation\tYou should run 1 launcher at the time";
const QString kClientRunning = "Private VKR Client Launcher\tnone\tvKR is running";

// The launcher as an unprivileged user (nobody), where the test runs as root, who may read and
// delete anything; as the test's own user otherwise. Run from a copy that nobody may enter: the
// build tree may lie below a home folder only root can open. `skip` says why it cannot be done.
struct UnprivilegedLauncher {
    std::function<void()> drop;
    std::unique_ptr<LauncherCopy> copy;
    QString program = KRL_LAUNCHER_PATH;
    QStringList env = {"HOME=/tmp", "XDG_RUNTIME_DIR="};
    std::string skip;

    UnprivilegedLauncher()
    {
        if (geteuid() != 0)
            return;
        passwd *nobody = getpwnam("nobody");
        if (!nobody) {
            skip = "no unprivileged user to run the launcher as";
            return;
        }
        uid_t uid = nobody->pw_uid;
        gid_t gid = nobody->pw_gid;
        drop = [uid, gid] {
            if (setgid(gid) != 0 || setuid(uid) != 0)
                _exit(99);
        };
        copy = std::make_unique<LauncherCopy>(uid, gid);
        if (copy->program().isEmpty()) {
            skip = copy->reason().toStdString();
            return;
        }
        program = copy->program();
        env << "KRL_WEBVIEW_DIR=" + copy->folder();
    }
    bool asOtherUser() const { return bool(drop); }
};

TEST(StartupTest, SecondLauncherShowsOnlyTheSingleInstanceMessage)
{
    ClientFolder folder;
    LauncherProcess first(folder);
    ASSERT_TRUE(first.waitForWindow());
    for (bool clientRuns : {false, true}) {
        SCOPED_TRACE(clientRuns ? "client running" : "no client");
        std::unique_ptr<X11Window> client;
        if (clientRuns)
            client = std::make_unique<X11Window>("XKestrin Realm");
        QFile::remove(folder.file("messages.log"));
        LauncherProcess second(folder);
        ASSERT_TRUE(second.waitForMessages(1));
        EXPECT_EQ(second.answerBoxAndWait("VKR Launcher"), 0);
        EXPECT_EQ(folder.messages(), QStringList{kSingleInstance});
    }
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(StartupTest, ClientWindowTitleMatchesWholeWithoutCase)
{
    struct Case {
        const char *title;
        bool framed;
        bool refuses;
    };
    const Case cases[] = {
        {"XKestrin Realm", false, true},   {"xkestrin realm", false, true},
        {"XKESTRIN REALM", true, true},    {"XKestrin Realm", true, true},
        {"XKestrin Realm ", false, false}, {"XKestrin Realm2", false, false},
        {"Kestrin Realm", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("title \"") + c.title + (c.framed ? "\" in a frame" : "\""));
        ClientFolder folder;
        X11Window client(c.title, c.framed);
        LauncherProcess launcher(folder);
        if (c.refuses) {
            ASSERT_TRUE(launcher.waitForMessages(1));
            EXPECT_EQ(launcher.answerBoxAndWait("Private VKR Client Launcher"), 0);
            EXPECT_EQ(folder.messages(), QStringList{kClientRunning});
        } else {
            EXPECT_TRUE(launcher.waitForWindow());
            EXPECT_TRUE(folder.messages().isEmpty());
        }
    }
}

TEST(StartupTest, MarkerFileGoesEvenWhenAGuardEndsTheProgram)
{
    ClientFolder folder;
    folder.write("krReg.rgx", "stale");
    X11Window client("XKestrin Realm");
    LauncherProcess launcher(folder);
    ASSERT_TRUE(launcher.waitForMessages(1));
    EXPECT_FALSE(QFile::exists(folder.file("krReg.rgx")));
    EXPECT_EQ(launcher.answerBoxAndWait("Private VKR Client Launcher"), 0);
}

TEST(StartupTest, MarkerFolderIsLeftAlone)
{
    ClientFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("krReg.rgx"));
    LauncherProcess launcher(folder);
    EXPECT_TRUE(launcher.waitForWindow());
    EXPECT_TRUE(QFileInfo(folder.file("krReg.rgx")).isDir());
    EXPECT_TRUE(folder.messages().isEmpty());
}

TEST(StartupTest, UndeletableMarkerEndsTheLauncherWithAMessage)
{
    ClientFolder folder;
    folder.write("krReg.rgx", "stale");
    folder.write("messages.log", "");
    // Root may delete anything: the launcher runs as an unprivileged user then, in a folder it
    // may read but not change.
    UnprivilegedLauncher as;
    if (!as.skip.empty())
        GTEST_SKIP() << as.skip;
    // The client's file first: the folder is closed to changes next.
    folder.write(app::ClientExecutable, "no program\n");
    chmod(folder.file("messages.log").toLocal8Bit(), 0666);
    chmod(folder.path().toLocal8Bit(), 0555);
    LauncherProcess launcher(folder, as.env, as.drop, as.program);
    ASSERT_TRUE(launcher.waitForMessages(1));
    EXPECT_EQ(launcher.answerBoxAndWait("Private VKR Client Launcher"), 1);
    chmod(folder.path().toLocal8Bit(), 0700);
    ASSERT_EQ(folder.messages().size(), 1);
    const QString message = folder.messages().front();
    EXPECT_TRUE(message.startsWith("Private VKR Client Launcher\tnone\t")) << message.toStdString();
    EXPECT_TRUE(message.contains("krReg.rgx")) << message.toStdString();
    EXPECT_TRUE(message.contains("Permission denied")) << message.toStdString();
    EXPECT_TRUE(QFile::exists(folder.file("krReg.rgx")));
}

// A store that its user may read but not write (a mode-0400 file of their own): the launcher says
// so once, with the reason and the file, and shows its window all the same.
TEST(StartupTest, AStoreThatCannotBeWrittenIsToldOnceAndTheWindowShows)
{
    ClientFolder folder;
    folder.write("messages.log", "");
    // Root writes anything: the store is made, and the launcher runs, as an unprivileged user.
    const std::string storeFolder = std::getenv("KRL_STORE_DIR");
    const int made = storetest::asUnprivileged(storeFolder, [] {
        if (settings::GameKey().fillFirstRun() != platform::kErrorSuccess)
            return 1;
        return chmod(platform::registryStorePath().c_str(), 0400) == 0 ? 0 : 1;
    });
    if (made == storetest::kNoUnprivilegedUser)
        GTEST_SKIP() << "no unprivileged user to run the launcher as";
    ASSERT_EQ(made, 0);
    UnprivilegedLauncher as;
    if (!as.skip.empty())
        GTEST_SKIP() << as.skip;
    if (as.asOtherUser()) {
        chmod(folder.file("messages.log").toLocal8Bit(), 0666);
        chmod(folder.path().toLocal8Bit(), 0755);
    }
    LauncherProcess launcher(folder, as.env, as.drop, as.program);
    ASSERT_TRUE(launcher.waitForMessages(1));
    const QString message = folder.messages().front();
    for (const QString &part :
         {QString("Private VKR Client Launcher\tnone\tThe game's settings cannot be stored."),
          QString("Access is denied"), QString("(error 5)"),
          QString::fromStdString(platform::registryStorePath())})
        EXPECT_TRUE(message.contains(part)) << message.toStdString();
    ASSERT_TRUE(waitFor([] { return closeWindowTitled("Private VKR Client Launcher"); }));
    EXPECT_TRUE(launcher.waitForWindow());
    EXPECT_EQ(folder.messages().size(), 1);
    EXPECT_EQ(launcher.process().state(), QProcess::Running);
}

// In a child process, so that this test program keeps no connection to the store of its own.
int inChild(int (*body)())
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    return storetest::exitCodeOf(pid);
}

// A damaged store of the launcher's own: set aside whole, the player told once with both names,
// a new store made and filled, the window shown.
TEST(StartupTest, ADamagedStoreIsSetAsideToldAndMadeAnew)
{
    ClientFolder folder;
    const std::string store = platform::registryStorePath();
    ASSERT_EQ(inChild([] { return settings::GameKey().fillFirstRun() == 0 ? 0 : 1; }), 0);
    ASSERT_TRUE(storetest::damageIndexes(store));
    const std::string damaged = storetest::fileBytes(store);
    LauncherProcess launcher(folder);
    ASSERT_TRUE(launcher.waitForMessages(1));
    const std::string message = folder.messages().front().toStdString();
    const std::string told = "Private VKR Client Launcher\tinformation\tThe settings store \"" +
                             store + "\" was damaged. It has been kept, unchanged, as \"";
    ASSERT_EQ(message.rfind(told, 0), 0u) << message;
    const std::string aside =
        message.substr(told.size(), message.find('"', told.size()) - told.size());
    EXPECT_EQ(aside.rfind(store + ".damaged-", 0), 0u) << aside;
    EXPECT_TRUE(storetest::fileBytes(aside) == damaged) << "the damaged store was changed";
    ASSERT_TRUE(waitFor([] { return closeWindowTitled("Private VKR Client Launcher"); }));
    EXPECT_TRUE(launcher.waitForWindow());
    EXPECT_EQ(folder.messages().size(), 1);
    // The new store holds the first-run fill.
    EXPECT_EQ(inChild([] { return settings::GameKey().read("Graphic").hasValue() ? 0 : 1; }), 0);
}

// A file at the store's place that is not a store (another program's, say): never moved, and the
// message says how to start afresh. Doing what it says, the next start makes a new store, and the
// file moved away keeps every byte.
TEST(StartupTest, AForeignStoreIsLeftAndTheMessageSaysHowToStartAfresh)
{
    ClientFolder folder;
    const std::string store = platform::registryStorePath();
    const std::string before = storetest::writeNonDatabase(store);
    {
        LauncherProcess launcher(folder);
        ASSERT_TRUE(launcher.waitForMessages(1));
        const std::string message = folder.messages().front().toStdString();
        for (const std::string &part :
             {std::string("Private VKR Client Launcher\tnone\tThe game's settings cannot be "
                          "stored."),
              "The settings store \"" + store +
                  "\" is damaged or is not a settings store, and "
                  "is left as it is.",
              std::string(
                  "To start afresh, move it away, to another name or folder: a new store is "
                  "then made, with the game's settings at their defaults, and the file "
                  "moved keeps all that it holds.")})
            EXPECT_NE(message.find(part), std::string::npos) << message;
        ASSERT_TRUE(waitFor([] { return closeWindowTitled("Private VKR Client Launcher"); }));
        EXPECT_TRUE(launcher.waitForWindow());
        EXPECT_TRUE(storetest::fileBytes(store) == before);
    }
    const std::string moved = store + ".not-mine";
    ASSERT_EQ(rename(store.c_str(), moved.c_str()), 0);
    folder.write("messages.log", "");
    LauncherProcess launcher(folder);
    ASSERT_TRUE(launcher.waitForWindow());
    EXPECT_EQ(inChild([] { return settings::GameKey().read("Graphic").hasValue() ? 0 : 1; }), 0);
    EXPECT_TRUE(folder.messages().isEmpty()) << folder.messages().join('\n').toStdString();
    EXPECT_TRUE(storetest::fileBytes(moved) == before);
}

// What lies at the name of the lock that first creations of the store take, and is not a file of
// the player's own, is named for what it is, and left as it is; the window shows.
TEST(StartupTest, WhatIsNotTheStoresOwnCreationLockIsNamedForWhatItIs)
{
    for (const PlantedCase &c : kPlantedCases) {
        if (c.needsRoot && geteuid() != 0)
            continue;
        SCOPED_TRACE(c.what);
        ClientFolder folder; // with a store folder of its own, no store in it yet
        const std::string lock = platform::creationLockPath(platform::registryStorePath());
        ASSERT_TRUE(plant(lock, c.kind));
        LauncherProcess launcher(folder);
        ASSERT_TRUE(launcher.waitForMessages(1));
        const std::string message = folder.messages().front().toStdString();
        const std::string named =
            "The settings store's lock file \"" + lock + "\" is refused: it is " + c.reason + ".";
        EXPECT_NE(message.find(named), std::string::npos) << message;
        ASSERT_TRUE(waitFor([] { return closeWindowTitled("Private VKR Client Launcher"); }));
        EXPECT_TRUE(launcher.waitForWindow());
        struct stat info;
        EXPECT_EQ(lstat(lock.c_str(), &info), 0);
        unplant(lock);
    }
}

} // namespace
