// The single-instance flag of the real launcher program: only the user can hold it, it holds
// across network namespaces, and a launcher that dies releases it. Each launcher runs as a
// process of its own on the test's X display.
#include "platform/windowlookup.h"
#include "tests/support/ClientFolder.h"
#include "tests/support/OtherUsersLocks.h"
#include "tests/support/Planted.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const QString kSingleInstance = "VKR Launcher\tinformation\tYou should run 1 launcher at the time";

// What another user (nobody) can take of what a launcher might use as its flag: abstract socket
// names after the launcher user's uid, beside the locks (OtherUsersLocks).
void bindFlagNames(uid_t launcherUser)
{
    const std::string names[] = {"kestrin-launcher-" + std::to_string(launcherUser),
                                 "kestrin-launcher-0"};
    for (const std::string &name : names) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        bind(fd, reinterpret_cast<sockaddr *>(&address),
             socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size()));
    }
}

// Waits until no launcher's window is left from an earlier launcher.
bool noLauncherWindow()
{
    return waitFor([] { return platform::findTopLevelWindow(LauncherProcess::WindowTitle) == 0; });
}

// Starts a launcher that must show its window, and then one beside it (in `secondEnv`, else the
// same environment) that must refuse to.
void expectOneLauncherOnly(const ClientFolder &folder, const QStringList &env,
                           const std::optional<QStringList> &secondEnv = std::nullopt)
{
    ASSERT_TRUE(noLauncherWindow());
    LauncherProcess first(folder, env);
    ASSERT_TRUE(first.waitForWindow());
    EXPECT_TRUE(folder.messages().isEmpty()) << folder.messages().join('\n').toStdString();
    LauncherProcess second(folder, secondEnv.value_or(env));
    ASSERT_TRUE(second.waitForMessages(1));
    EXPECT_EQ(second.answerBoxAndWait("VKR Launcher"), 0);
    EXPECT_EQ(folder.messages(), QStringList{kSingleInstance});
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(InstanceFlagTest, AnotherUserCannotHoldTheFlag)
{
    passwd *nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (!nobody)
        GTEST_SKIP() << "needs root, to run a process as another user";
    // Folders that the other user can reach: one of its own, and one of the launcher user's
    // that is open to everyone. Neither may hold the launcher's lock: the launcher takes the
    // store's folder instead.
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    chmod(shared.path().toLocal8Bit(), 0755);
    const QString theirs = shared.filePath("theirs"), open = shared.filePath("open");
    ASSERT_TRUE(QDir(shared.path()).mkdir("theirs") && QDir(shared.path()).mkdir("open"));
    ASSERT_EQ(chown(theirs.toLocal8Bit(), nobody->pw_uid, nobody->pw_gid), 0);
    chmod(theirs.toLocal8Bit(), 0700);
    chmod(open.toLocal8Bit(), 0777);

    struct Case {
        const char *what;
        QString runtimeDir; // empty: the test program's private one
        bool holdsThere;    // the other user holds a lock in the runtime folder
    };
    const Case cases[] = {
        {"private runtime folder", "", false},
        {"runtime folder of the other user's", theirs, true},
        {"runtime folder open to all", open, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClientFolder folder;
        const QString runtime =
            c.runtimeDir.isEmpty() ? qEnvironmentVariable("XDG_RUNTIME_DIR") : c.runtimeDir;
        const QString storeDir = QString::fromLocal8Bit(qgetenv("KRL_STORE_DIR"));
        OtherUsersLocks hold(*nobody,
                             {(runtime + "/kestrin-launcher.lock").toStdString(),
                              (storeDir + "/kestrin-launcher.lock").toStdString()},
                             [launcherUser = getuid()] { bindFlagNames(launcherUser); });
        ASSERT_EQ(hold.held(), c.holdsThere ? 1 : 0);
        expectOneLauncherOnly(folder, {"XDG_RUNTIME_DIR=" + runtime});
        QFile::remove(theirs + "/kestrin-launcher.lock");
        QFile::remove(open + "/kestrin-launcher.lock");
    }
    // No runtime folder at all: the store's folder holds the flag.
    ClientFolder folder;
    expectOneLauncherOnly(folder, {"XDG_RUNTIME_DIR="});
}

// What lies at the lock file's name and is not a file of the player's own is named for what it is
// (not "Is a directory", not "access is denied"), and left as it is; a fifo does not hang the
// start.
TEST(InstanceFlagTest, WhatIsNotTheLaunchersOwnLockIsNamedForWhatItIs)
{
    for (const PlantedCase &c : kPlantedCases) {
        if (c.needsRoot && geteuid() != 0)
            continue;
        SCOPED_TRACE(c.what);
        ClientFolder folder; // with a store folder of its own
        const std::string lock =
            qEnvironmentVariable("KRL_STORE_DIR").toStdString() + "/kestrin-launcher.lock";
        ASSERT_TRUE(plant(lock, c.kind));
        struct stat before;
        ASSERT_EQ(lstat(lock.c_str(), &before), 0);
        LauncherProcess launcher(folder);
        ASSERT_TRUE(launcher.waitForMessages(1));
        EXPECT_EQ(folder.messages(),
                  QStringList{QString::fromStdString(
                      "Private VKR Client Launcher\tnone\tThe launcher has to close because of a "
                      "failure:\\n\\nthe launcher's lock file \"" +
                      lock + "\" is refused: it is " + c.reason)});
        EXPECT_EQ(launcher.answerBoxAndWait("Private VKR Client Launcher"), 1);
        struct stat after;
        ASSERT_EQ(lstat(lock.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        unplant(lock);
    }
}

TEST(InstanceFlagTest, LaunchersOnOneStoreShareTheFlagWhateverTheirRuntimeFolders)
{
    // Each runtime folder would do for a lock of its own; the store's folder holds the one lock.
    QTemporaryDir one, other, open;
    ASSERT_TRUE(one.isValid() && other.isValid() && open.isValid());
    chmod(one.path().toLocal8Bit(), 0700);
    chmod(other.path().toLocal8Bit(), 0700);
    chmod(open.path().toLocal8Bit(), 0777);
    const struct {
        const char *what;
        QString first, second;
    } cases[] = {
        {"two runtime folders of the user's own", one.path(), other.path()},
        {"a runtime folder and none", one.path(), ""},
        {"none and a runtime folder", "", other.path()},
        {"a runtime folder open to all and one of the user's own", open.path(), one.path()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClientFolder folder;
        expectOneLauncherOnly(folder, {"XDG_RUNTIME_DIR=" + c.first},
                              QStringList{"XDG_RUNTIME_DIR=" + c.second});
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(InstanceFlagTest, FlagHoldsAcrossNetworkNamespacesAndGoesWithALauncherThatDies)
{
    ASSERT_TRUE(noLauncherWindow());
    ClientFolder folder;
    LauncherProcess first(folder);
    ASSERT_TRUE(first.waitForWindow());
    {
        LauncherProcess elsewhere(folder, {}, [] {
            if (unshare(CLONE_NEWNET) != 0)
                _exit(99);
        });
        ASSERT_TRUE(elsewhere.waitForMessages(1) || elsewhere.waitForExit(0) == 99);
        if (elsewhere.waitForExit(0) == 99)
            GTEST_SKIP() << "cannot make a network namespace";
        EXPECT_EQ(elsewhere.answerBoxAndWait("VKR Launcher"), 0);
        EXPECT_EQ(folder.messages(), QStringList{kSingleInstance});
    }
    first.process().kill(); // SIGKILL: nothing of the launcher runs on the way out
    ASSERT_TRUE(first.process().waitForFinished());
    ASSERT_TRUE(noLauncherWindow());
    QFile::remove(folder.file("messages.log"));
    LauncherProcess next(folder);
    EXPECT_TRUE(next.waitForWindow());
    EXPECT_TRUE(folder.messages().isEmpty());
}

} // namespace
