// "Play VKR" with a Windows client under real Wine: the launcher (in the test's own process, and
// the real program) hands the game settings key to the Wine bridge, which writes it into Wine's
// registry and starts the client. The client is the Windows stand-in, a real 32-bit program
// reading the key as the client does; a real game client is beyond this machine.
//
// Two prefixes, made fresh once per run under the build folder: a 64-bit one that the launcher's
// first Play makes, and a 32-bit one made meanwhile by wineboot. The tests run in the order they
// are written; the last one loads the window in this process, which holds the single-instance
// flag from then on, so no real launcher program can follow it.
#include "handover/HandOver.h"
#include "launch/ClientStart.h"
#include "launch/StoreKey.h"
#include "launch/WineLog.h"
#include "launch/WineSetup.h"
#include "launch/WineWarmUp.h"
#include "platform/process.h"
#include "platform/registry_sqlite.h"
#include "platform/windowlookup.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tests/support/KeyTreePrinter.h"
#include "tests/support/Processes.h"
#include "tests/support/ReadResultPrinter.h"
#include "tests/support/RegFileReader.h"
#include "tests/support/StoreTestHelpers.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/X11Windows.h"
#include "tests/tools/KrregRun.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <sys/stat.h>

namespace
{

const QString kPrefix64 = KRL_TEST_PREFIXES "/win64";
const QString kPrefix32 = KRL_TEST_PREFIXES "/win32";
const char *const kShellBreaker = "$(touch pwned) `touch pwned2`; \"q\" 'a|b' && >x %PATH% ^&";
const QString kWineLog = KRL_TEST_PREFIXES "/state/kestrin-launcher/wine.log";
const char *const kNonAscii = "Gr\u00fc\u00dfe caf\u00e9"; // within the client's ANSI code page

QProcess *gPrefix32Boot = nullptr;

// Every test's Wine: quiet; the stand-in ends by itself soon after its window shows.
class WineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("WINEDEBUG", "-all");
        qputenv("KRL_STANDIN_EXIT_MS", "400");
        qputenv("KRL_WINE_BRIDGE", KRL_WINE_BRIDGE_PATH);
        qputenv("XDG_STATE_HOME", KRL_TEST_PREFIXES "/state"); // where Wine's log goes
        for (const QString &prefix : {kPrefix64, kPrefix32})
            QDir(prefix).removeRecursively();
        QDir().mkpath(KRL_TEST_PREFIXES);
        gPrefix32Boot = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", kPrefix32);
        env.insert("WINEARCH", "win32");
        env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
        gPrefix32Boot->setProcessEnvironment(env);
        gPrefix32Boot->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gPrefix32Boot->start("wineboot", {"-i"});
    }
    void TearDown() override
    {
        gPrefix32Boot->waitForFinished(120000);
        delete gPrefix32Boot;
        for (const QString &prefix : {kPrefix64, kPrefix32}) {
            QProcess server;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("WINEPREFIX", prefix);
            server.setProcessEnvironment(env);
            server.start("wineserver", {"-k"});
            server.waitForFinished();
        }
    }
};
const auto *const kWineEnvironment = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

bool waitForPrefix32()
{
    return gPrefix32Boot->state() == QProcess::NotRunning || gPrefix32Boot->waitForFinished(120000);
}

void fillStore(const std::string &shellBreaker = kShellBreaker)
{
    ASSERT_EQ(settings::GameKey().fillFirstRun(), platform::kErrorSuccess);
    ASSERT_EQ(settings::GameKey().write(settings::CameraSight, shellBreaker),
              platform::kErrorSuccess);
    ASSERT_EQ(settings::GameKey().write(settings::MotionBlur, kNonAscii), platform::kErrorSuccess);
}

bool clientWindowGone()
{
    return waitFor([] { return platform::findTopLevelWindow("XKestrin Realm") == 0; }, 10000);
}
// The client has ended (KRL_STANDIN_EXIT_MS) when the bridge has handed the key back.
bool clientEnded()
{
    const QString handBack = QString::fromStdString(launch::handBackFilePath());
    return waitFor([&] { return QFile::exists(handBack); }, 30000) && clientWindowGone();
}
void forgetHandBack()
{
    if (const std::string file = launch::handBackFilePath(); !file.empty())
        QFile::remove(QString::fromStdString(file));
}

// What the stand-in read, once it has reported: one "Name=Text" per line.
QStringList awaitReport(const ClientFolder &folder, int timeoutMs = 60000)
{
    waitFor([&] { return folder.standInReport().size() >= 17; }, timeoutMs);
    return folder.standInReport();
}

void expectKeyAsStored(const QStringList &report, const QString &address)
{
    for (const char *name : {"Server1", "Server2", "Server3"})
        EXPECT_TRUE(report.contains(name + ('=' + address))) << name << '\n'
                                                             << report.join('\n').toStdString();
    for (const char *line : {"Graphic=3", "Network=1", "ColorBPP=16", "Music=OFF", "WindowMode=1",
                             "ScreenSize=0", "Version=1871", "MicOption=OFF"})
        EXPECT_TRUE(report.contains(line)) << line << '\n' << report.join('\n').toStdString();
    EXPECT_TRUE(report.contains(QString("CameraSight=") + kShellBreaker));
    EXPECT_TRUE(report.contains(QString("MotionBlur=") + kNonAscii));
    EXPECT_TRUE(report.contains("show=3")); // maximised
}

class WinePlayTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        qputenv("KRL_STANDIN_REPORT", folder.file("standin-report.txt").toLocal8Bit());
    }
    void TearDown() override
    {
        if (played_ && !folder.standInReport().isEmpty())
            clientEnded();
        qunsetenv("KRL_STANDIN_REPORT");
        qunsetenv("WINE");
        qunsetenv("WINEPREFIX");
        WindowFixture::TearDown();
    }
    // The stand-in as VKR.exe in `where` (the test's client folder when empty).
    void installClient(const QString &where = {})
    {
        const QString target = (where.isEmpty() ? folder.path() : where) + "/VKR.exe";
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(KRL_WINSTANDIN_PATH, target));
    }
    void play(const QString &address)
    {
        QFile::remove(folder.file("standin-report.txt"));
        forgetHandBack();
        played_ = true;
        form.show();
        control<QLineEdit>("Text1")->setText(address);
        click("Command4");
    }
    bool played_ = false;
};

// Clicks "Play VKR" of the launcher program in another process until it has ended: a window
// that has only just appeared may not take the first click, and a Play that has started takes
// no more. Making a new prefix takes seconds.
// `meanwhile` runs again and again while the launcher has not ended.
bool playInLauncher(
    LauncherProcess &launcher, const std::function<void()> &meanwhile = [] {})
{
    for (int attempt = 0; attempt < 120; ++attempt) {
        if (attempt < 20)
            clickInWindowTitled(LauncherProcess::WindowTitle, 304 + 40, 560 + 16);
        if (waitFor(
                [&] {
                    meanwhile();
                    return launcher.waitForExit(0) >= 0;
                },
                500))
            return true;
    }
    return false;
}

TEST(WineLaunchProgramTest, FreshPrefixesGetTheKeyAsTheStoreHoldsIt)
{
    for (const QString &prefix : {kPrefix64, kPrefix32}) {
        SCOPED_TRACE(prefix.toStdString());
        if (prefix == kPrefix32) {
            ASSERT_TRUE(waitForPrefix32());
        }
        ClientFolder folder;
        ASSERT_TRUE(QFile::copy(KRL_WINSTANDIN_PATH, folder.file("VKR.exe")));
        fillStore();
        // The 64-bit prefix does not exist yet: this Play makes it, and it is slow only then.
        LauncherProcess launcher(folder, {"WINEPREFIX=" + prefix});
        ASSERT_TRUE(launcher.waitForWindow()) << folder.messages().join('\n').toStdString();
        // While it is made, the player sees that something is under way: Wine's own window
        // saying that it is setting up its folder. A question about installing .NET or a
        // browser engine would hold the making up, and Play would not end.
        bool sawWineAtWork = false;
        ASSERT_TRUE(playInLauncher(launcher, [&] {
            sawWineAtWork = sawWineAtWork || platform::findTopLevelWindow("Wine") != 0;
        }));
        EXPECT_EQ(sawWineAtWork, prefix == kPrefix64);
        EXPECT_EQ(launcher.waitForExit(0), 0);
        EXPECT_TRUE(folder.messages().isEmpty()) << folder.messages().join('\n').toStdString();
        QStringList report = awaitReport(folder);
        expectKeyAsStored(report, "127.0.0.80");
        EXPECT_TRUE(QFile::exists(prefix + "/drive_c"));
        EXPECT_TRUE(clientEnded());
    }
}

// Every live process that runs with the prefix named: Wine's server and programs, which the
// launcher started with WINEPREFIX set.
std::vector<pid_t> processesOfPrefix(const QString &prefix)
{
    std::vector<pid_t> found;
    const QByteArray entry = ("WINEPREFIX=" + prefix).toLocal8Bit();
    for (const QString &name : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(name.toInt(&number));
        if (number && pid != getpid() && hasEnvironmentEntry(pid, entry))
            found.push_back(pid);
    }
    return found;
}

// Ends every Wine program of the prefix and its server, and waits for them.
void endWine(const QString &prefix)
{
    for (const char *how : {"-k", "-w"}) {
        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", prefix);
        server.setProcessEnvironment(env);
        server.start("wineserver", {how});
        server.waitForFinished(60000);
    }
}

// The launcher warms Wine for a Windows client once its window shows. Closed without Play, as
// soon as the window shows and once the warm-up has Wine's services running, it leaves nothing
// of that Wine running.
TEST(WineLaunchProgramTest, ClosedWithoutPlayItLeavesNoWineOfItsOwn)
{
    ASSERT_TRUE(waitForPrefix32());
    const std::string prefix = kPrefix32.toStdString();
    for (bool warmedFirst : {false, true}) {
        SCOPED_TRACE(warmedFirst ? "closed once Wine is warm" : "closed at once");
        endWine(kPrefix32);
        ClientFolder folder;
        ASSERT_TRUE(QFile::copy(KRL_WINSTANDIN_PATH, folder.file("VKR.exe")));
        LauncherProcess launcher(folder, {"WINEPREFIX=" + kPrefix32});
        ASSERT_TRUE(launcher.waitForWindow()) << folder.messages().join('\n').toStdString();
        if (warmedFirst) {
            ASSERT_TRUE(waitFor(
                [&] {
                    const std::vector<pid_t> wine = processesOfPrefix(kPrefix32);
                    return std::any_of(wine.begin(), wine.end(), [](pid_t pid) {
                        return programName(pid) == "services.exe";
                    });
                },
                60000));
        }
        ASSERT_TRUE(closeWindowTitled(LauncherProcess::WindowTitle));
        EXPECT_EQ(launcher.waitForExit(), 0);
        EXPECT_FALSE(launch::wineServerRuns(prefix));
        // Those killed are gone once their parents have reaped them.
        EXPECT_TRUE(waitFor([] { return processesOfPrefix(kPrefix32).empty(); }, 5000))
            << processesOfPrefix(kPrefix32).size() << " Wine processes left";
    }
}

// A Wine of the player's own running in the prefix is left alone, its programs too; and a Play
// while the warm-up is under way, its server only just started, starts the client.
TEST_F(WinePlayTest, TheWarmUpLeavesThePlayersWineAloneAndPlayNeedNotWaitForIt)
{
    workInFolder();
    installClient();
    ASSERT_TRUE(waitForPrefix32());
    qputenv("WINEPREFIX", kPrefix32.toLocal8Bit());
    const std::string prefix = kPrefix32.toStdString();
    endWine(kPrefix32);
    QProcess playersServer;
    playersServer.start("wineserver", {"-p60"});
    ASSERT_TRUE(playersServer.waitForFinished(30000));
    ASSERT_TRUE(launch::wineServerRuns(prefix));
    {
        launch::WineWarmUp warmUp("VKR.exe");
        EXPECT_FALSE(warmUp.startedServer());
    }
    EXPECT_TRUE(launch::wineServerRuns(prefix));

    endWine(kPrefix32);
    fillStore();
    for (const std::string &name : {settings::Server1, settings::Server2, settings::Server3})
        ASSERT_EQ(settings::GameKey().write(name, "203.0.113.7"), platform::kErrorSuccess);
    forgetHandBack();
    {
        launch::WineWarmUp warmUp("VKR.exe");
        EXPECT_GT(launch::StartGameClient("VKR.exe", platform::kShowMaximized), 0);
        warmUp.keep();
        expectKeyAsStored(awaitReport(folder), "203.0.113.7");
    }
    EXPECT_TRUE(clientEnded());
    endWine(kPrefix32);
}

// The bridges of the prefix that Wine runs (Wine names each process after its program).
std::vector<pid_t> bridgesOfPrefix(const QString &prefix)
{
    std::vector<pid_t> bridges = processesOfPrefix(prefix);
    std::erase_if(bridges,
                  [](pid_t pid) { return !programName(pid).startsWith("kestrin-winebri"); });
    return bridges;
}

// The warm-up starts the bridge that Play then hands the key to: Play's answer comes from it,
// and the client reads the key as stored and hands it back. A bridge started for another client
// folder is not taken, and a warm-up ended without Play leaves no bridge behind, in a Wine of
// the player's own too.
TEST_F(WinePlayTest, PlayHandsTheKeyToTheBridgeStandingByStartedJustAsItsOwn)
{
    workInFolder();
    installClient();
    ASSERT_TRUE(waitForPrefix32());
    qputenv("WINEPREFIX", kPrefix32.toLocal8Bit());
    endWine(kPrefix32);
    fillStore();
    for (const std::string &name : {settings::Server1, settings::Server2, settings::Server3})
        ASSERT_EQ(settings::GameKey().write(name, "203.0.113.7"), platform::kErrorSuccess);
    const QString other = folder.file("other");
    ASSERT_TRUE(QDir().mkpath(other));
    installClient(other);
    for (bool sameFolder : {true, false}) {
        SCOPED_TRACE(sameFolder ? "Play in the warm-up's folder" : "Play in another folder");
        forgetHandBack();
        QFile::remove(folder.file("standin-report.txt"));
        launch::WineWarmUp warmUp("VKR.exe");
        ASSERT_TRUE(warmUp.offeredBridge());
        std::vector<pid_t> standing;
        ASSERT_TRUE(
            waitFor([&] { return (standing = bridgesOfPrefix(kPrefix32)).size() == 1; }, 30000));
        if (!sameFolder)
            QDir::setCurrent(other);
        const std::int64_t answered = launch::StartGameClient("VKR.exe", platform::kShowMaximized);
        warmUp.keep();
        EXPECT_EQ(answered == standing[0], sameFolder);
        const QStringList report = awaitReport(folder);
        expectKeyAsStored(report, "203.0.113.7");
        const auto cwd = std::find_if(report.begin(), report.end(),
                                      [](const QString &line) { return line.startsWith("cwd="); });
        ASSERT_NE(cwd, report.end());
        EXPECT_EQ(cwd->endsWith("\\other", Qt::CaseInsensitive), !sameFolder) << cwd->toStdString();
        EXPECT_TRUE(clientEnded());
        QDir::setCurrent(folder.path());
    }
    // The Wine left running is now the player's own: the bridge started in it goes with the
    // warm-up.
    {
        launch::WineWarmUp warmUp("VKR.exe");
        EXPECT_FALSE(warmUp.startedServer());
        ASSERT_TRUE(warmUp.offeredBridge());
        ASSERT_TRUE(waitFor([] { return bridgesOfPrefix(kPrefix32).size() == 1; }, 30000));
    }
    EXPECT_TRUE(bridgesOfPrefix(kPrefix32).empty());
    EXPECT_TRUE(launch::wineServerRuns(kPrefix32.toStdString()));
    endWine(kPrefix32);
}

TEST_F(WinePlayTest, TheAddressBoxArrivesUnchangedInBothPrefixes)
{
    workInFolder();
    installClient();
    for (const QString &prefix : {kPrefix64, kPrefix32}) {
        qputenv("WINEPREFIX", prefix.toLocal8Bit());
        for (const QString &text :
             {QString("203.0.113.9"), QString(kNonAscii), QString(kShellBreaker), QString()}) {
            SCOPED_TRACE((prefix + ": " + text).toStdString());
            fillStore();
            play(text);
            EXPECT_FALSE(form.isVisible());
            expectKeyAsStored(awaitReport(folder), text);
            ASSERT_TRUE(clientEnded());
        }
    }
    EXPECT_FALSE(QFile::exists(folder.file("pwned")) || QFile::exists(folder.file("x")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(WinePlayTest, TheBridgeStartedByWine64StillWritesTheClientsView)
{
    workInFolder();
    installClient();
    qputenv("WINEPREFIX", kPrefix64.toLocal8Bit());
    qputenv("WINE", "/usr/lib/wine/wine64");
    fillStore();
    play("10.64.32.1");
    expectKeyAsStored(awaitReport(folder), "10.64.32.1");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(WinePlayTest, WithoutWineprefixTheClientFolderUnderDriveCNamesThePrefix)
{
    // The client under drive_c itself; and under a Games folder that is a link to another
    // place, which only the path as the player named it ($PWD) shows to lie in the prefix.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath("Games/Kestrin Realm")));
    ASSERT_TRUE(QDir().mkpath(kPrefix64 + "/drive_c"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("Games"), kPrefix64 + "/drive_c/Linked Games"));
    struct Case {
        QString client;
        bool named; // $PWD names it
        QString windowsFolder;
    } cases[] = {
        {kPrefix64 + "/drive_c/Games/Kestrin Realm", false, "C:\\Games\\Kestrin Realm"},
        {kPrefix64 + "/drive_c/Linked Games/Kestrin Realm", true,
         "C:\\Linked Games\\Kestrin Realm"},
    };
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME"), previousPwd = qgetenv("PWD");
    qputenv("HOME", home.path().toLocal8Bit()); // Wine's default prefix would be made here
    workInFolder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.client.toStdString());
        ASSERT_TRUE(QDir().mkpath(c.client));
        installClient(c.client);
        QDir::setCurrent(c.client);
        if (c.named)
            qputenv("PWD", c.client.toLocal8Bit());
        fillStore();
        play("10.0.0.7");
        QStringList report = awaitReport(folder);
        qputenv("PWD", previousPwd);
        expectKeyAsStored(report, "10.0.0.7");
        EXPECT_TRUE(report.contains("cwd=" + c.windowsFolder)) << report.join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(home.path() + "/.wine"));
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        ASSERT_TRUE(clientEnded());
        form.show();
    }
    qputenv("HOME", previousHome);
    QDir(kPrefix64 + "/drive_c/Games").removeRecursively();
    QFile::remove(kPrefix64 + "/drive_c/Linked Games");
}

TEST_F(WinePlayTest, EachFailureEndsWithAMessageNamingIt)
{
    workInFolder();
    installClient();
    folder.write("not-a-folder", "a file\n");
    struct Case {
        const char *what;
        const char *variable;
        QString value;
        std::string badText; // a stored text, when not empty
        QStringList named;
    } cases[] = {
        {"the bridge missing",
         "KRL_WINE_BRIDGE",
         "/nonexistent/kestrin-winebridge.exe",
         "",
         {"Wine bridge is missing", "/nonexistent/kestrin-winebridge.exe"}},
        {"Wine missing",
         "WINE",
         "/nonexistent/wine",
         "",
         {"Wine is needed", "/nonexistent/wine", "No such file"}},
        {"the prefix unusable",
         "WINEPREFIX",
         folder.file("not-a-folder"),
         "",
         {"the prefix is not usable", "not-a-folder", "Wine's output is in", kWineLog}},
        {"a value that cannot be written",
         "WINEPREFIX",
         kPrefix64,
         "caf\xe9",
         {"CameraSight", "not UTF-8", "nothing was written"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray previous = qgetenv(c.variable);
        qputenv(c.variable, c.value.toLocal8Bit());
        if (QString(c.variable) != "WINEPREFIX") {
            qputenv("WINEPREFIX", kPrefix64.toLocal8Bit());
        }
        messages.clear();
        fillStore(c.badText.empty() ? kShellBreaker : c.badText);
        play("10.1.1.1");
        qputenv(c.variable, previous);
        ASSERT_EQ(messages.size(), 1);
        for (const QString &part : c.named)
            EXPECT_TRUE(messages[0].contains(part)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("The launcher has to close because of a failure"));
        // A client started in spite of the failure would write its report from a process of its
        // own a while later: nothing tells that none was started, so it is given that while.
        processEventsFor(500);
        EXPECT_TRUE(folder.standInReport().isEmpty()); // no client was started
    }
}

TEST_F(WinePlayTest, WithoutWines32BitPartItSaysWhatToDoAndStaysOpen)
{
    workInFolder();
    installClient();
    // Wine as it is without its 32-bit part, which this machine has: Wine's own (64-bit)
    // programs run, a 32-bit program file does not. A fake at the process boundary.
    folder.write("wine-without-32-bit",
                 "#!/bin/sh\n"
                 "if [ -f \"$1\" ]; then\n"
                 "    echo 'it looks like wine32 is missing, you should install it.' >&2\n"
                 "    exit 1\n"
                 "fi\n"
                 "exec wine \"$@\"\n");
    QFile::setPermissions(folder.file("wine-without-32-bit"), QFile::ReadOwner | QFile::ExeOwner);
    // This machine's dpkg has i386 (scripts/setup.sh adds it). A machine that has it not yet is
    // stood in for by a dpkg of the test's own, first on PATH: this one's cannot lose i386 while
    // its i386 packages are installed.
    QProcess dpkg;
    dpkg.start("dpkg", {"--print-foreign-architectures"});
    ASSERT_TRUE(dpkg.waitForFinished());
    ASSERT_TRUE(dpkg.readAllStandardOutput().split('\n').contains("i386"));
    QDir(folder.path()).mkdir("no-i386");
    folder.write("no-i386/dpkg", "#!/bin/sh\n[ \"$*\" = --print-foreign-architectures ] || exit 2\n"
                                 "echo armhf\n");
    QFile::setPermissions(folder.file("no-i386/dpkg"), QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    const std::string install = "apt-get update && apt-get install wine32:i386). Then press Play "
                                "VKR again.";
    struct Case {
        const char *what;
        QByteArray path;
        std::string commands;
    } const cases[] = {
        {"i386 enabled", path, "(on Debian and alike, as root: " + install},
        {"i386 not enabled yet", folder.file("no-i386").toLocal8Bit() + ":" + path,
         "(on Debian and alike, as root: dpkg --add-architecture i386 && " + install},
    };
    qputenv("WINEPREFIX", kPrefix64.toLocal8Bit());
    qputenv("WINE", folder.file("wine-without-32-bit").toLocal8Bit());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("PATH", c.path);
        messages.clear();
        fillStore();
        play("10.3.3.3");
        qputenv("PATH", path);
        ASSERT_EQ(messages.size(), 1);
        const std::string said = messages[0].toStdString();
        EXPECT_TRUE(said.starts_with("Private VKR Client Launcher|w|Wine cannot run 32-bit "
                                     "programs"))
            << said;
        EXPECT_NE(said.find("install Wine's 32-bit part, wine32 " + c.commands), std::string::npos)
            << said;
        // The architecture is added only where dpkg does not have it.
        EXPECT_EQ(said.find("add-architecture") != std::string::npos,
                  c.commands.find("add-architecture") != std::string::npos)
            << said;
        EXPECT_NE(said.find(kWineLog.toStdString()), std::string::npos) << said;
        EXPECT_EQ(said.find("has to close"), std::string::npos) << said;
        // The window stays as it was before Play, for the player to press Play again.
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(control<QPushButton>("Command4")->text(), "Play VKR");
        for (QWidget *control : inputControls())
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        processEventsFor(500); // as above: a client started in spite of it would report by then
        EXPECT_TRUE(folder.standInReport().isEmpty());
    }
    // Once Wine can run the game, Play starts it from the same window.
    qputenv("WINE", "wine");
    messages.clear();
    play("10.3.3.4");
    expectKeyAsStored(awaitReport(folder), "10.3.3.4");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_FALSE(form.isVisible());
}

// The check for Wine's 32-bit part on its own, with real Wine in a made prefix: the bridge runs
// with nothing to do (it answers that no hand-over arrived). Wine without its 32-bit part, a fake
// at the process boundary as above, runs its own programs only.
TEST(WineCheckTest, RealWineRunsTheBridgeAndAWineWithoutIts32BitPartDoesNot)
{
    QTemporaryDir folder;
    const QString fake = folder.filePath("wine-without-32-bit");
    QFile script(fake);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nif [ -f \"$1\" ]; then exit 1; fi\nexec wine \"$@\"\n");
    script.close();
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::ExeOwner);
    ASSERT_TRUE(waitForPrefix32());
    launch::WineSetup wine;
    wine.wine = launch::findWine("VKR.exe");
    wine.bridge = KRL_WINE_BRIDGE_PATH;
    wine.environment =
        launch::wineEnvironment(platform::startEnvironment(), kPrefix32.toStdString(), true);
    const launch::WineLog log;
    EXPECT_FALSE(launch::wineLacks32BitPart(wine, log.fd()));
    wine.wine = fake.toStdString();
    EXPECT_TRUE(launch::wineLacks32BitPart(wine, log.fd()));
}

// What another user plants: a link under each name of the hand-back's files, in each folder,
// all pointing at one file of the player's; in the last folder, a hand-back of their own in
// place of the first link.
std::vector<std::string> gPlantIn;
std::string gPlantTarget;
const std::string kTheirHandBack = winebridge::encode(
    winebridge::HandBack{"/their/prefix", winebridge::KeyTree{{"", {{"Graphic", 1, "0"}}}}});
int plantLinks()
{
    for (const std::string &folder : gPlantIn)
        for (const std::string name :
             {"wine-handback", "wine-handback.part", "wine-handback.taking"}) {
            const std::string path = folder + "/" + name;
            if (folder == gPlantIn.back() && name == "wine-handback")
                std::ofstream(path) << kTheirHandBack;
            else if (symlink(gPlantTarget.c_str(), path.c_str()) != 0)
                return 1;
        }
    return 0;
}

// Waits until every Wine process of the prefix has ended, the bridge's hand-back included.
void waitForWineToEnd(const QString &prefix)
{
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", prefix);
    server.setProcessEnvironment(env);
    server.start("wineserver", {"-w"});
    server.waitForFinished(60000);
}

TEST_F(WinePlayTest, NothingPlantedUnderTheHandBacksNamesIsFollowedOrMoved)
{
    namespace fs = std::filesystem;
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's links need root to drop to that user";
    QTemporaryDir mine, shared;
    const std::string playerFile = mine.filePath("letters.txt").toStdString();
    const std::string playerText = "the player's own, not to be changed\n";
    std::ofstream(playerFile) << playerText;
    struct stat before;
    ASSERT_EQ(stat(playerFile.c_str(), &before), 0);
    // The client folder shared with another user; a store folder of theirs that anyone may write.
    ASSERT_EQ(chmod(folder.path().toLocal8Bit(), 0777), 0);
    ASSERT_EQ(chmod(shared.path().toLocal8Bit(), 0777), 0);
    gPlantIn = {folder.path().toStdString(), shared.path().toStdString()};
    gPlantTarget = playerFile;
    ASSERT_EQ(storetest::asUnprivileged(shared.path().toStdString(), plantLinks), 0);

    workInFolder();
    installClient();
    qputenv("WINEPREFIX", kPrefix64.toLocal8Bit());
    struct Restored {
        QByteArray home = qgetenv("HOME"), store = qgetenv("KRL_STORE_DIR");
        ~Restored()
        {
            qputenv("HOME", home);
            qputenv("KRL_STORE_DIR", store);
        }
    } restored;
    auto untouched = [&] {
        struct stat now;
        EXPECT_EQ(storetest::fileBytes(playerFile), playerText);
        EXPECT_TRUE(stat(playerFile.c_str(), &now) == 0 && now.st_ino == before.st_ino);
        for (const std::string &where : gPlantIn) {
            for (const std::string name :
                 {"wine-handback", "wine-handback.part", "wine-handback.taking"}) {
                if (where == gPlantIn.back() && name == "wine-handback")
                    EXPECT_EQ(storetest::fileBytes(where + "/" + name), kTheirHandBack);
                else
                    EXPECT_EQ(fs::read_symlink(where + "/" + name).string(), playerFile) << name;
            }
            for (const auto &entry : fs::directory_iterator(where)) {
                struct stat info;
                EXPECT_TRUE(lstat(entry.path().c_str(), &info) == 0 && info.st_ino != before.st_ino)
                    << entry.path();
            }
        }
    };
    // Without a home there is no store: Play refuses, as the address cannot be stored, so the
    // bridge is started here as Play starts it, to show that it hands nothing back where no
    // store folder is. A store folder that others may write is refused whole: Play refuses
    // and the bridge does not run at all.
    qunsetenv("KRL_STORE_DIR");
    qunsetenv("HOME");
    EXPECT_EQ(launch::handBackFilePath(), "");
    QFile::remove(folder.file("standin-report.txt"));
    launch::StartGameClient("VKR.exe", platform::kShowMaximized, {});
    EXPECT_TRUE(awaitReport(folder).contains("show=3")); // the client ran
    ASSERT_TRUE(clientWindowGone());
    waitForWineToEnd(kPrefix64);
    untouched();
    launch::TakeInHandedBackSettings();
    untouched();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    qputenv("KRL_STORE_DIR", shared.path().toLocal8Bit());
    EXPECT_EQ(launch::handBackFilePath(), "");
    QFile::remove(folder.file("standin-report.txt"));
    play("10.2.2.2");
    played_ = false; // refused: nothing is handed back to wait for
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains("is refused: it is owned by another user"))
        << messages.front().toStdString();
    EXPECT_TRUE(folder.standInReport().isEmpty()) << "the client ran";
    untouched();
    launch::TakeInHandedBackSettings();
}

TEST_F(WinePlayTest, TheHandBackReplacesALinkAtItsNameAndIsTheOwnersAlone)
{
    namespace fs = std::filesystem;
    QTemporaryDir mine;
    const std::string playerFile = mine.filePath("letters.txt").toStdString();
    std::ofstream(playerFile) << "the player's own\n";
    workInFolder();
    installClient();
    qputenv("WINEPREFIX", kPrefix64.toLocal8Bit());
    fillStore();
    const std::string handBack = launch::handBackFilePath();
    ASSERT_FALSE(handBack.empty());
    play("10.3.3.3");
    fs::create_symlink(playerFile, handBack); // after Play has cleared the way
    ASSERT_TRUE(awaitReport(folder).contains("Server1=10.3.3.3"));
    ASSERT_TRUE(waitFor([&] { return !fs::is_symlink(handBack); }, 30000));
    waitForWineToEnd(kPrefix64);
    EXPECT_EQ(storetest::fileBytes(playerFile), "the player's own\n");
    struct stat info;
    ASSERT_EQ(lstat(handBack.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::optional<winebridge::HandBack> back =
        winebridge::decodeHandBack(storetest::fileBytes(handBack));
    ASSERT_TRUE(back && back->key && !back->key->empty());
    const std::vector<winebridge::Value> &values = back->key->front().values;
    // As Wine holds it: a text with its terminating NUL.
    EXPECT_NE(std::find(values.begin(), values.end(),
                        winebridge::Value{"Server1", 1, std::string("10.3.3.3", 9)}),
              values.end());
    // Nothing else is left beside it: the bridge's file under its own name was renamed.
    for (const auto &entry : fs::directory_iterator(fs::path(handBack).parent_path()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path();
}

TEST_F(WinePlayTest, WinesOutputOfTheLastPlayIsKeptOwnerOnlyWhereNothingIsFollowed)
{
    namespace fs = std::filesystem;
    QTemporaryDir state, mine;
    const std::string logFolder = state.filePath("kestrin-launcher").toStdString();
    const std::string log = logFolder + "/wine.log";
    const std::string playerFile = mine.filePath("letters.txt").toStdString();
    std::ofstream(playerFile) << "the player's own\n";
    fs::create_directory(logFolder);
    fs::permissions(logFolder, fs::perms::owner_all);
    fs::create_symlink(playerFile, log);
    struct Restored {
        QByteArray state = qgetenv("XDG_STATE_HOME"), debug = qgetenv("WINEDEBUG");
        ~Restored()
        {
            qputenv("XDG_STATE_HOME", state);
            qputenv("WINEDEBUG", debug);
        }
    } restored;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    qputenv("WINEDEBUG", "-all,+loaddll"); // Wine says which libraries each process loads
    qputenv("WINEPREFIX", kPrefix64.toLocal8Bit());
    workInFolder();
    installClient();
    ino_t previous = 0;
    for (const char *address : {"10.4.4.4", "10.5.5.5"}) {
        SCOPED_TRACE(address);
        fillStore();
        play(address);
        ASSERT_TRUE(awaitReport(folder).contains(QString("Server1=") + address));
        ASSERT_TRUE(clientEnded());
        waitForWineToEnd(kPrefix64);
        struct stat info;
        ASSERT_EQ(lstat(log.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_NE(info.st_ino, previous); // made anew
        previous = info.st_ino;
        // What Wine said while the client ran, after the launcher had let go of it.
        const std::string said = storetest::fileBytes(log);
        EXPECT_NE(said.find("VKR.exe"), std::string::npos) << said.substr(0, 2000);
        EXPECT_EQ(storetest::fileBytes(playerFile), "the player's own\n");
    }
    // A log folder that another user may write is not used.
    passwd *nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (!nobody)
        return;
    ASSERT_EQ(chown(logFolder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(logFolder.c_str(), 0777), 0);
    const std::string before = storetest::fileBytes(log);
    fillStore();
    play("10.6.6.6");
    ASSERT_TRUE(awaitReport(folder).contains("Server1=10.6.6.6"));
    ASSERT_TRUE(clientEnded());
    waitForWineToEnd(kPrefix64);
    EXPECT_EQ(storetest::fileBytes(log), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(logFolder), fs::directory_iterator()), 1);
}

TEST_F(WinePlayTest, WhileWineStartsTheClientTheWindowShowsItIsBusyAndItsEventsRun)
{
    // A Wine that waits for the test's word before it runs the real Wine, so that the wait can be
    // watched: a fake at the process boundary.
    const QString started = folder.file("wine-started"), go = folder.file("wine-go");
    folder.write("slow-wine", ("#!/bin/sh\ntouch '" + started + "'\nwhile [ ! -e '" + go +
                               "' ]; do sleep 0.02; done\nexec wine \"$@\"\n")
                                  .toLocal8Bit());
    QFile::setPermissions(folder.file("slow-wine"), QFile::ReadOwner | QFile::ExeOwner);
    workInFolder();
    installClient();
    qputenv("WINEPREFIX", kPrefix64.toLocal8Bit());
    qputenv("WINE", folder.file("slow-wine").toLocal8Bit());
    fillStore();
    struct Seen {
        bool looked = false;
        QString playText;
        int controls = 0, enabled = 0;
    } seen;
    QTimer watcher; // runs only while the window's events run
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (seen.looked || !QFile::exists(started))
            return;
        seen.looked = true;
        seen.playText = control<QPushButton>("Command4")->text();
        for (QWidget *control : inputControls()) {
            ++seen.controls;
            seen.enabled += control->isEnabled();
        }
        QFile(go).open(QIODevice::WriteOnly);
    });
    watcher.start();
    play("10.7.7.7"); // returns once the bridge has started the client
    watcher.stop();
    ASSERT_TRUE(seen.looked);
    EXPECT_EQ(seen.playText, "Starting...");
    EXPECT_EQ(seen.controls, 17);
    EXPECT_EQ(seen.enabled, 0);
    EXPECT_FALSE(form.isVisible());
    expectKeyAsStored(awaitReport(folder), "10.7.7.7");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Only while it waits: the window is as before once Play is over.
    EXPECT_EQ(control<QPushButton>("Command4")->text(), "Play VKR");
    for (QWidget *control : inputControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

// Every value as the client listed it in its report: name -> "<type> <data in hex>".
std::map<QString, QString> reportedValues(const QStringList &report)
{
    std::map<QString, QString> values;
    for (const QString &line : report)
        if (line.startsWith("value=")) {
            const qsizetype dataAt = line.lastIndexOf(' '),
                            typeAt = line.lastIndexOf(' ', dataAt - 1);
            values[line.mid(6, typeAt - 6)] = line.mid(typeAt + 1);
        }
    return values;
}

// The store's game key as a client under Wine is to list it: a text's data in UTF-16.
std::map<QString, QString> storedValues()
{
    std::optional<winebridge::KeyTree> tree;
    EXPECT_EQ(launch::readStoreKey(tree), platform::kErrorSuccess);
    std::map<QString, QString> values;
    for (const winebridge::Value &value :
         tree ? tree->front().values : std::vector<winebridge::Value>{}) {
        QByteArray data = QByteArray::fromStdString(value.data);
        if (value.type == 1 || value.type == 2 || value.type == 7) {
            const QString text = QString::fromUtf8(data);
            data = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        }
        values[QString::fromStdString(value.name)] =
            QString::number(value.type) + ' ' + QString::fromLatin1(data.toHex());
    }
    return values;
}

// `wine reg ...` in the 64-bit prefix, on the key's 32-bit view, as a player would run it.
void wineReg(const QStringList &args)
{
    QProcess reg;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", kPrefix64);
    reg.setProcessEnvironment(env);
    reg.start("wine", QStringList{"reg"} + args + QStringList{"/reg:32", "/f"});
    ASSERT_TRUE(reg.waitForFinished(60000));
    ASSERT_EQ(reg.exitCode(), 0) << args.join(' ').toStdString();
}

const QString kWineKey = "HKLM\\SOFTWARE\\Halvane Studios\\KestrinRealm";

TEST_F(WinePlayTest, WhatTheClientLeftIsWhatTheStoreTheExportAndTheNextPlayHold)
{
    using namespace std::string_literals;
    workInFolder();
    installClient();
    qputenv("WINEPREFIX", kPrefix64.toLocal8Bit());
    fillStore();
    ASSERT_EQ(settings::GameKey().write("ClientMark", "made by the launcher"),
              platform::kErrorSuccess);
    qputenv("KRL_STANDIN_SET", "ClientMark=-;Level=dword:7;Path=expand:%APPDATA%\\vkr;Graphic=1");
    play("10.4.4.4");
    const QStringList report = awaitReport(folder);
    qunsetenv("KRL_STANDIN_SET");
    for (const char *line : {"wrote=ClientMark", "wrote=Level", "wrote=Path", "wrote=Graphic"})
        ASSERT_TRUE(report.contains(line)) << line << '\n'
                                           << (report + messages).join('\n').toStdString();
    ASSERT_TRUE(clientEnded());
    launch::TakeInHandedBackSettings(); // as the launcher's next start does

    // The store: the deletion, both types byte for byte, the changed text.
    std::optional<winebridge::KeyTree> stored;
    ASSERT_EQ(launch::readStoreKey(stored), platform::kErrorSuccess);
    auto storedValue = [&](const std::string &name) -> std::optional<winebridge::Value> {
        for (const winebridge::Value &value : stored->front().values)
            if (value.name == name)
                return value;
        return std::nullopt;
    };
    EXPECT_EQ(storedValue("ClientMark"), std::nullopt);
    EXPECT_EQ(storedValue("Level"), (winebridge::Value{"Level", 4, "\x07\0\0\0"s}));
    EXPECT_EQ(storedValue("Path"), (winebridge::Value{"Path", 2, "%APPDATA%\\vkr\0"s}));
    EXPECT_EQ(settings::GameKey().read(settings::Graphic), "1");
    // What the client read is listed by the client exactly as the store now holds it.
    EXPECT_EQ(reportedValues(report), storedValues());

    // The export carries the same.
    QTemporaryDir out;
    const QString file = out.filePath("key.reg");
    ToolRun run =
        runKrreg({"export", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm", file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::optional<regfile::Keys> exported =
        regfile::read(storetest::fileBytes(file.toStdString()));
    ASSERT_TRUE(exported);
    const auto &key = exported->at("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm");
    EXPECT_FALSE(key.count("ClientMark"));
    EXPECT_EQ(key.at("Level"), (regfile::Entry{4, "\x07\0\0\0"s}));
    EXPECT_EQ(key.at("Path"), (regfile::Entry{2, "%APPDATA%\\vkr"}));
    EXPECT_EQ(key.at("Graphic"), (regfile::Entry{1, "1"}));

    // The next Play hands it all over as it is: the client finds what it left.
    const std::map<QString, QString> left = storedValues();
    play("10.4.4.4");
    const QStringList next = awaitReport(folder);
    EXPECT_FALSE(reportedValues(next).count("ClientMark"))
        << (next + messages).join('\n').toStdString();
    EXPECT_TRUE(next.contains("Graphic=1"));
    EXPECT_EQ(reportedValues(next), left);
}

TEST_F(WinePlayTest, AChangeMadeInWineBetweenTwoPlaysSurvivesTheSecond)
{
    workInFolder();
    installClient();
    qputenv("WINEPREFIX", kPrefix64.toLocal8Bit());
    fillStore();
    play("10.5.5.5");
    ASSERT_TRUE(awaitReport(folder).contains("Server1=10.5.5.5"))
        << messages.join('\n').toStdString();
    ASSERT_TRUE(clientEnded());
    launch::TakeInHandedBackSettings();

    // Between the two Plays: the player's own edits in Wine, and one in the launcher's panel.
    wineReg({"add", kWineKey, "/v", "Network", "/d", "3"});
    wineReg({"delete", kWineKey, "/v", "Music"});
    wineReg({"add", kWineKey, "/v", "Graphic", "/d", "0"});
    wineReg({"add", kWineKey, "/v", "Server2", "/d", "9.9.9.9"});
    wineReg({"add", kWineKey, "/v", "Fps", "/t", "REG_DWORD", "/d", "60"});
    ASSERT_EQ(settings::GameKey().write(settings::Graphic, "2"), platform::kErrorSuccess);
    ASSERT_EQ(settings::GameKey().write(settings::WindowMode, "0"), platform::kErrorSuccess);
    QFile::remove(kWineLog);
    play("10.5.5.5");
    const QStringList report = awaitReport(folder);
    EXPECT_TRUE(report.contains("Network=3")) // Wine's
        << (report + messages).join('\n').toStdString();
    EXPECT_TRUE(report.contains("Music=(not set)"));  // deleted in Wine, and stays deleted
    EXPECT_TRUE(report.contains("WindowMode=0"));     // the launcher's
    EXPECT_TRUE(report.contains("Graphic=2"));        // both changed: the launcher's
    EXPECT_TRUE(report.contains("Server2=10.5.5.5")); // always handed over
    EXPECT_EQ(reportedValues(report)["Fps"], "4 3c000000");
    ASSERT_TRUE(clientEnded());
    QFile log(kWineLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains("\"Graphic\" was changed both in Wine and in the launcher"))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains("\"Network\"")) << logged.toStdString();

    // And the store takes Wine's changes in with the hand-back.
    launch::TakeInHandedBackSettings();
    EXPECT_EQ(settings::GameKey().read(settings::Network), "3");
    EXPECT_EQ(settings::GameKey().read("Music").status(), platform::kErrorFileNotFound);
    EXPECT_EQ(settings::GameKey().read(settings::Graphic), "2");
}

// Last: it loads the window, which keeps the single-instance flag for the rest of the run.
TEST_F(WinePlayTest, AGraphicTheClientChangedShowsInThePanelAtTheNextStart)
{
    installClient();
    fillStore();
    {
        LauncherProcess launcher(folder, {"WINEPREFIX=" + kPrefix64, "KRL_STANDIN_SET=Graphic=1"});
        ASSERT_TRUE(launcher.waitForWindow());
        ASSERT_TRUE(playInLauncher(launcher));
        EXPECT_TRUE(awaitReport(folder).contains("wrote=Graphic"));
    }
    // Handed back once the client has ended; taken in by the next start, before the panel loads.
    const QString handBack = QString::fromStdString(launch::handBackFilePath());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(handBack); }, 20000));
    EXPECT_EQ(settings::GameKey().read(settings::Graphic), "3");
    workInFolder();
    start();
    EXPECT_EQ(control<QSlider>("Slider1")->value(), 1);
    EXPECT_EQ(settings::GameKey().read(settings::Graphic), "1");
    EXPECT_EQ(settings::GameKey().read(settings::Server1), "127.0.0.80");
    EXPECT_FALSE(QFile::exists(handBack));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
