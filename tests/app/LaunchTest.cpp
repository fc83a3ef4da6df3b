// "Play VKR", "Exit" and the close box. The game client is the stand-in client, a real program
// that reports what it read from the store; a real Windows client is beyond this machine.
#include "platform/registry_sqlite.h"
#include "platform/windowlookup.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "tests/support/ClientFolder.h"
#include "tests/support/Processes.h"
#include "tests/support/ReadResultPrinter.h"
#include "tests/support/X11Windows.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace
{

// Clicks a control of the launcher's window in another process, as the player would, until
// `done` holds: a window that has only just appeared may not take input yet.
bool clickInLauncher(const QPoint &at, const std::function<bool()> &done)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        clickInWindowTitled(LauncherProcess::WindowTitle, at.x(), at.y());
        if (waitFor(done, 500))
            return true;
    }
    return false;
}

const QPoint kPlay(304 + 40, 560 + 16); // Command4
const QPoint kExit(480 + 24, 560 + 16); // Command5

// The real launcher program, driven from outside.
TEST(LaunchProgramTest, PlayWritesTheServerAddressStartsTheClientAndEnds)
{
    ClientFolder folder;
    folder.installStandIn();
    LauncherProcess launcher(folder);
    ASSERT_TRUE(launcher.waitForWindow());
    ASSERT_TRUE(clickInLauncher(kPlay, [&] { return launcher.waitForExit(0) >= 0; }));
    EXPECT_EQ(launcher.waitForExit(), 0);
    QStringList report = folder.awaitStandInReport();
    ASSERT_GE(report.size(), 5);
    EXPECT_EQ(report[2], "Server1=127.0.0.80");
    EXPECT_EQ(report[3], "Server2=127.0.0.80");
    EXPECT_EQ(report[4], "Server3=127.0.0.80");
    EXPECT_EQ(report[6], "Music=OFF"); // the first-run defaults
    // The client outlives the launcher, and while its window is open no launcher starts.
    ASSERT_TRUE(waitFor([] { return platform::findTopLevelWindow("XKestrin Realm") != 0; }));
    LauncherProcess second(folder);
    ASSERT_TRUE(second.waitForMessages(1));
    EXPECT_EQ(folder.messages(), QStringList{"Private VKR Client Launcher\tnone\tvKR is running"});
    folder.stopStandIn();
    EXPECT_EQ(second.answerBoxAndWait("Private VKR Client Launcher"), 0);
}

// A client that stays the program the launcher started: a script that records its process
// number and becomes "sleep", whose open descriptors are then exactly those it inherited.
const QByteArray kRecordingClient = "#!/bin/sh\necho $$ > client.pid\nexec sleep 60\n";

TEST(LaunchProgramTest, ClientInheritsNothingButStreamsEnvironmentAndFolderAndLauncherEndsWholly)
{
    // Whatever the launcher leaves behind when it ends comes to this process, not to init.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ClientFolder folder;
    folder.write("VKR.exe", kRecordingClient);
    QFile::setPermissions(folder.file("VKR.exe"), QFile::ReadOwner | QFile::ExeOwner);
    LauncherProcess launcher(folder, {"KRL_INHERIT_CHECK=passed on"});
    ASSERT_TRUE(launcher.waitForWindow());
    const pid_t launcherPid = pid_t(launcher.process().processId());
    // The browser engine is up when its helper processes run beside the launcher.
    ASSERT_TRUE(waitFor([&] { return !childrenOf(launcherPid).empty(); }));
    ASSERT_TRUE(clickInLauncher(kPlay, [&] { return launcher.waitForExit(0) >= 0; }));
    EXPECT_EQ(launcher.waitForExit(), 0);
    ASSERT_TRUE(waitFor([&] { return folder.lines("client.pid").size() == 1; }));
    const pid_t client = folder.lines("client.pid").front().toInt();
    ASSERT_TRUE(waitFor([&] { return programName(client) == "sleep"; }));

    const QStringList descriptors = openDescriptors(client);
    EXPECT_EQ(descriptors.size(), 3) << descriptors.join('\n').toStdString();
    for (int fd = 0; fd < std::min(3, int(descriptors.size())); ++fd)
        EXPECT_TRUE(descriptors[fd].startsWith(QString::number(fd) + " ->"))
            << descriptors[fd].toStdString();
    EXPECT_EQ(workingFolder(client), QDir(folder.path()).canonicalPath());
    EXPECT_TRUE(hasEnvironmentEntry(client, "KRL_INHERIT_CHECK=passed on"));
    // Nothing else of the launcher lives on beside the client.
    EXPECT_TRUE(waitFor([&] { return childrenOf(getpid()) == std::vector<pid_t>{client}; }, 10000))
        << childrenOf(getpid()).size() << " processes left";

    kill(client, SIGKILL);
    waitpid(client, nullptr, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The environment a process was started with, as /proc keeps it, sorted.
QStringList sortedEntries(const QByteArray &block)
{
    QStringList entries;
    for (const QByteArray &entry : block.split('\0'))
        if (!entry.isEmpty())
            entries << QString::fromLocal8Bit(entry);
    entries.sort();
    return entries;
}

// The game client and the browser opener are scripts standing in for them (a real client and
// the system's browser are beyond this machine); each keeps the environment it was started with.
TEST(LaunchProgramTest, ClientAndOpenerGetTheEnvironmentTheLauncherStartedWith)
{
    ClientFolder folder;
    QDir(folder.path()).mkdir("bin");
    folder.write("VKR.exe", "#!/bin/sh\ncat /proc/$$/environ > client.env\n");
    folder.write("bin/xdg-open", "#!/bin/sh\ncat /proc/$$/environ > \"" +
                                     folder.file("opener.env").toLocal8Bit() + "\"\n");
    for (const char *script : {"VKR.exe", "bin/xdg-open"})
        QFile::setPermissions(folder.file(script), QFile::ReadOwner | QFile::ExeOwner);
    // Only what the player has set; none of what the browser engine sets for itself.
    QStringList engineOwn = {"force_s3tc_enable", "QT_XCB_GL_INTEGRATION"};
    QMap<QString, QByteArray> kept;
    for (const QString &name : engineOwn) {
        kept[name] = qgetenv(name.toLatin1());
        qunsetenv(name.toLatin1());
    }
    LauncherProcess launcher(folder, {"QTWEBENGINE_CHROMIUM_FLAGS=--disable-pinch",
                                      "PATH=" + folder.file("bin") + ":" + qgetenv("PATH")});
    for (const QString &name : engineOwn)
        if (!kept[name].isNull())
            qputenv(name.toLatin1(), kept[name]);
    QStringList started = launcher.process().processEnvironment().toStringList();
    started.sort();
    ASSERT_TRUE(launcher.waitForWindow());
    const pid_t launcherPid = pid_t(launcher.process().processId());
    ASSERT_TRUE(waitFor([&] { return !childrenOf(launcherPid).empty(); })); // the engine is up
    ASSERT_TRUE(clickInLauncher({304 + 40, 520 + 16}, [&] {
        return !folder.lines("opener.env").isEmpty();
    })); // Command2, the home page
    ASSERT_TRUE(clickInLauncher(kPlay, [&] { return launcher.waitForExit(0) >= 0; }));
    ASSERT_TRUE(waitFor([&] { return !folder.lines("client.env").isEmpty(); }));
    for (const char *file : {"opener.env", "client.env"}) {
        QFile env(folder.file(file));
        ASSERT_TRUE(env.open(QIODevice::ReadOnly));
        EXPECT_EQ(sortedEntries(env.readAll()), started) << file;
    }
}

TEST(LaunchProgramTest, ClientThatCannotRunEndsTheLauncherWithAMessage)
{
    ClientFolder folder;
    folder.write("VKR.exe", "this is no program\n");
    QFile::setPermissions(folder.file("VKR.exe"), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadGroup);
    LauncherProcess launcher(folder);
    ASSERT_TRUE(launcher.waitForWindow());
    ASSERT_TRUE(clickInLauncher(kPlay, [&] { return launcher.waitForMessages(1, 0); }));
    const QString message = folder.messages().front();
    EXPECT_TRUE(message.startsWith("Private VKR Client Launcher\tnone\t"));
    EXPECT_TRUE(message.contains("VKR.exe") && message.contains("Exec format error"))
        << message.toStdString();
    EXPECT_EQ(launcher.answerBoxAndWait("Private VKR Client Launcher"), 1);
    EXPECT_EQ(settings::GameKey().read("Server1"), "127.0.0.80"); // written before the start failed
    EXPECT_EQ(settings::GameKey().read("Server3"), "127.0.0.80");
}

TEST(LaunchProgramTest, WindowsClientWithoutWineEndsTheLauncherWithAMessage)
{
    // --wine names the Wine as WINE does, and overrides it: the launcher is started through a
    // script that gives it the option, as a menu entry's Exec line does.
    for (bool option : {false, true}) {
        SCOPED_TRACE(option ? "--wine" : "WINE");
        ClientFolder folder;
        folder.write("VKR.exe", QByteArray("MZ") + QByteArray(62, '\0'));
        const QString named = option ? "/nonexistent/given/wine" : "/nonexistent/wine";
        const QString starter = folder.file("start-launcher");
        folder.write("start-launcher",
                     "#!/bin/sh\nexec '" KRL_LAUNCHER_PATH "' --wine " + named.toUtf8() + "\n");
        QFile::setPermissions(starter, QFile::ReadOwner | QFile::ExeOwner);
        LauncherProcess launcher(folder, {"WINE=/nonexistent/wine"}, {},
                                 option ? starter : QString(KRL_LAUNCHER_PATH));
        ASSERT_TRUE(launcher.waitForWindow());
        ASSERT_TRUE(clickInLauncher(kPlay, [&] { return launcher.waitForMessages(1, 0); }));
        const QString message = folder.messages().front();
        EXPECT_TRUE(message.contains(named + " cannot be run") && message.contains("No such file"))
            << message.toStdString();
        EXPECT_EQ(launcher.answerBoxAndWait("Private VKR Client Launcher"), 1);
    }
}

TEST(LaunchProgramTest, ExitAndTheCloseBoxEndTheProgramWritingNothingAndLeavingNoProcess)
{
    // Whatever the launcher leaves behind when it ends comes to this process, not to init.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Exit");
        ClientFolder folder;
        folder.installStandIn();
        LauncherProcess launcher(folder);
        ASSERT_TRUE(launcher.waitForWindow());
        // Closed once the browser engine's processes run beside it.
        const pid_t launcherPid = pid_t(launcher.process().processId());
        ASSERT_TRUE(waitFor([&] { return !childrenOf(launcherPid).empty(); }));
        auto ended = [&] { return launcher.waitForExit(0) >= 0; };
        if (closeBox)
            ASSERT_TRUE(waitFor([&] {
                closeWindowTitled(LauncherProcess::WindowTitle);
                return waitFor(ended, 500);
            }));
        else
            ASSERT_TRUE(clickInLauncher(kExit, ended));
        EXPECT_EQ(launcher.waitForExit(), 0);
        EXPECT_EQ(settings::GameKey().read("Server1"), std::string(255, ' '));
        EXPECT_TRUE(folder.standInReport().isEmpty()); // no client was started
        EXPECT_TRUE(folder.messages().isEmpty());
        // No process that the launcher started lives on after it.
        EXPECT_TRUE(waitFor([] { return childrenOf(getpid()).empty(); }, 10000))
            << childrenOf(getpid()).size() << " processes left";
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
