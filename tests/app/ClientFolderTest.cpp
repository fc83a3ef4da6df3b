// A launcher started outside a client folder, as from the desktop's menu: it runs in the one
// client folder found in the player's Wine prefixes, or asks, before Load writes anything, and
// keeps the folder chosen. The real program runs in an empty folder with a home of the test's
// own; the chooser is driven in the test's process, where its list can be read.
#include "tests/support/ClientFolder.h"
#include "app/core/ClientFolders.h"
#include "app/core/LauncherConfig.h"
#include "app/qt/ClientFolderChooser.h"
#include "app/qt/Messages.h"
#include "tests/support/FakeHome.h"
#include "tests/support/Planted.h"
#include "tests/support/Processes.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/X11Windows.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const QString kMissingClient =
    "VKRSrv Kestrin Realm Launcher\tinformation\tRun Launcher from vKR client folder";
const QPoint kPlay(304 + 40, 560 + 16); // Command4

QString launcherFolder(LauncherProcess &launcher)
{
    return workingFolder(pid_t(launcher.process().processId()));
}

// A folder without a client, where the launcher is started as from the desktop's menu.
QString emptyFolder(const ClientFolder &folder)
{
    QDir(folder.path()).mkdir("elsewhere");
    return folder.file("elsewhere");
}

bool storeIsEmpty()
{
    return fs::is_empty(std::getenv("KRL_STORE_DIR"));
}

TEST(ClientFolderTest, OneClientInAWinePrefixIsRunFromItsFolder)
{
    FakeHome home;
    const std::string client = home.plantClient(".wine-kr/drive_c/Games/KR", KRL_STANDIN_PATH);
    std::ofstream(client + "/krReg.rgx") << "stale";
    ClientFolder started;
    LauncherProcess launcher(started, emptyFolder(started), {});
    ASSERT_TRUE(launcher.waitForWindow());
    EXPECT_EQ(launcherFolder(launcher).toStdString(), client);
    EXPECT_FALSE(fs::exists(client + "/krReg.rgx")); // Load ran there
    for (int attempt = 0; attempt < 20 && launcher.waitForExit(500) < 0; ++attempt)
        clickInWindowTitled(LauncherProcess::WindowTitle, kPlay.x(), kPlay.y());
    EXPECT_EQ(launcher.waitForExit(), 0);
    const QStringList report = started.awaitStandInReport();
    ASSERT_GE(report.size(), 2);
    EXPECT_EQ(report[1].toStdString(), "cwd=" + client);
    started.stopStandIn();
    // Found, not chosen: nothing is kept.
    EXPECT_FALSE(fs::exists(app::rememberedFolderFile()));
}

TEST(ClientFolderTest, NoneOrSeveralFoundShowTheChooserAndItsCancelEndsBeforeLoad)
{
    for (int planted : {0, 2}) {
        SCOPED_TRACE(planted);
        FakeHome home;
        if (planted) {
            home.plantClient(".wine/drive_c/Games/KR");
            home.plantClient("Games/KestrinRealm");
        }
        ClientFolder started;
        const QString elsewhere = emptyFolder(started);
        QFile(elsewhere + "/krReg.rgx").open(QIODevice::WriteOnly);
        LauncherProcess launcher(started, elsewhere, {});
        // Closed as the player would; a chooser that has only just appeared may miss a request.
        ASSERT_TRUE(waitFor([&] {
            closeWindowTitled(app::ClientFolderChooser::Title);
            return launcher.waitForMessages(1, 300);
        }));
        EXPECT_EQ(started.messages(), QStringList{kMissingClient});
        EXPECT_EQ(launcher.answerBoxAndWait("VKRSrv Kestrin Realm Launcher"), 0);
        // Nothing of Load ran: no store, no lock, the marker file kept, no window.
        EXPECT_TRUE(storeIsEmpty());
        EXPECT_TRUE(QFile::exists(elsewhere + "/krReg.rgx"));
        EXPECT_FALSE(fs::exists(app::rememberedFolderFile()));
    }
}

// Runs goToClientFolder() in this process while `player` acts on its chooser; its result.
bool choose(const std::function<void(app::ClientFolderChooser &)> &player)
{
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *chooser =
                qobject_cast<app::ClientFolderChooser *>(QApplication::activeModalWidget())) {
            timer.stop();
            player(*chooser);
        }
    });
    timer.start();
    app::ClientFolderDecision decision;
    return app::goToClientFolder(decision);
}

// The folders that the chooser offers (each row's full path), or what its rows show.
QStringList listed(app::ClientFolderChooser &chooser, int role = Qt::UserRole)
{
    QStringList rows;
    auto *list = chooser.findChild<QListWidget *>("foundFolders");
    for (int row = 0; list && row < list->count(); ++row)
        rows << list->item(row)->data(role).toString();
    return rows;
}

TEST(ClientFolderTest, FolderChosenAmongSeveralIsEnteredAndRememberedUntilItHasGone)
{
    FakeHome home;
    const std::string first = home.plantClient(".wine/drive_c/Games/KR", KRL_STANDIN_PATH);
    const std::string second = home.plantClient("Games/KestrinRealm", KRL_STANDIN_PATH);
    ClientFolder started;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(started.path());
    QStringList rows, shown, tips;
    bool sideways = true;
    const bool entered = choose([&](app::ClientFolderChooser &chooser) {
        rows = listed(chooser);
        shown = listed(chooser, Qt::DisplayRole);
        tips = listed(chooser, Qt::ToolTipRole);
        sideways = chooser.findChild<QListWidget *>("foundFolders")->horizontalScrollBarPolicy() !=
                   Qt::ScrollBarAlwaysOff;
        QWidget *list = chooser.findChild<QListWidget *>("foundFolders");
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    const QString now = QDir::currentPath();
    QDir::setCurrent(previous);
    ASSERT_TRUE(entered);
    EXPECT_EQ(rows, (QStringList{first.c_str(), second.c_str()}));
    // Each row says whose prefix holds the client and where in it; the full path is on hover.
    EXPECT_EQ(shown, (QStringList{"Wine \u00b7 .wine \u2014 C:\\Games\\KR\nWine: wine from PATH",
                                  "~/Games/KestrinRealm\nWine: wine from PATH"}));
    EXPECT_EQ(tips, rows);
    EXPECT_FALSE(sideways);
    EXPECT_EQ(now.toStdString(), second);
    EXPECT_EQ(app::rememberedFolder(), second);

    // The next launcher runs there without asking; once the folder has gone, in the one left.
    for (const std::string &expected : {second, first}) {
        SCOPED_TRACE(expected);
        LauncherProcess launcher(started, emptyFolder(started), {});
        ASSERT_TRUE(launcher.waitForWindow());
        EXPECT_EQ(launcherFolder(launcher).toStdString(), expected);
        fs::remove_all(second);
    }
}

TEST(ClientFolderTest, ChooserShowsEachClientsWineAndKeepsItWithTheFolderChosen)
{
    FakeHome home;
    ScopedVariable wine("WINE", std::nullopt);
    const QString previous = QDir::currentPath();
    const std::string lutris = home.plantClient("Games/kr/drive_c/Games/KR");
    const std::string plain = home.plantClient(".wine/drive_c/Games/KR");
    for (const std::string &prefix : {home / "Games/kr", home / ".wine"})
        std::ofstream(prefix + "/system.reg") << "WINE REGISTRY Version 2\n";
    fs::create_directories(home / ".config/lutris/games");
    std::ofstream(home / ".config/lutris/games/kr.yml") << "game:\n  prefix: " << home / "Games/kr"
                                                        << "\nwine:\n  version: wine-ge-8\n";
    const std::string runner = home / ".local/share/lutris/runners/wine/wine-ge-8/bin/wine";
    fs::create_directories(fs::path(runner).parent_path());
    std::ofstream(runner) << "#!/bin/sh\n";
    fs::permissions(runner, fs::perms::owner_all);
    QStringList rows, shown;
    const bool entered = choose([&](app::ClientFolderChooser &chooser) {
        rows = listed(chooser);
        shown = listed(chooser, Qt::DisplayRole);
        QWidget *list = chooser.findChild<QListWidget *>("foundFolders");
        QTest::keyClick(list, Qt::Key_Down); // the second: ~/Games comes after ~/.wine
        QTest::keyClick(list, Qt::Key_Return);
    });
    QDir::setCurrent(previous);
    ASSERT_TRUE(entered);
    EXPECT_EQ(rows, (QStringList{plain.c_str(), lutris.c_str()}));
    EXPECT_EQ(shown,
              (QStringList{"Wine \u00b7 .wine \u2014 C:\\Games\\KR\nWine: wine from PATH",
                           "Lutris \u00b7 kr \u2014 C:\\Games\\KR\nWine: Lutris's wine-ge-8"}));
    EXPECT_EQ(app::rememberedWine(lutris), runner);
    EXPECT_EQ(app::rememberedWine(plain), std::nullopt);
    // The folder's own file is as a launcher that keeps no Wine writes and reads it.
    std::ifstream file(app::rememberedFolderFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), lutris + "\n");
    // Another folder kept by such a launcher: the Wine kept is not that folder's.
    ASSERT_TRUE(app::rememberFolder(plain));
    EXPECT_EQ(app::rememberedWine(plain), std::nullopt);
    // The runner gone, the chooser says which Wine runs instead.
    fs::remove(runner);
    const auto look = [&](app::ClientFolderChooser &chooser) {
        shown = listed(chooser, Qt::DisplayRole);
        chooser.accept();
    };
    fs::remove(app::rememberedFolderFile());
    ASSERT_TRUE(choose(look));
    QDir::setCurrent(previous);
    EXPECT_EQ(shown.value(1).toStdString(), "Lutris \u00b7 kr \u2014 C:\\Games\\KR\nWine: wine "
                                            "from PATH (Lutris's wine-ge-8 is missing)");
    // WINE names the Wine for every client.
    wine.set("/opt/wine/bin/wine");
    fs::remove(app::rememberedFolderFile());
    ASSERT_TRUE(choose(look));
    QDir::setCurrent(previous);
    EXPECT_EQ(shown.value(0).toStdString(),
              "Wine \u00b7 .wine \u2014 C:\\Games\\KR\nWine: /opt/wine/bin/wine");
}

TEST(ClientFolderTest, PlayRunsTheClientWithTheRunnerThatMadeItsPrefix)
{
    // The real launcher in a planted home: one client, in a Lutris prefix whose runner is a
    // stand-in Wine (a shell script) that answers as Wine running the bridge does, and notes
    // which Wine ran; the game client itself lies beyond this machine.
    FakeHome home;
    const std::string client = home.plantClient("Games/kr/drive_c/Games/KR");
    std::ofstream(client + "/VKR.exe") << "MZ" << std::string(62, '\0');
    std::ofstream(home / "Games/kr/system.reg") << "WINE REGISTRY Version 2\n";
    fs::create_directories(home / ".config/lutris/games");
    std::ofstream(home / ".config/lutris/games/kr.yml") << "game:\n  prefix: " << home / "Games/kr"
                                                        << "\nwine:\n  version: wine-ge-8\n";
    const std::string runner = home / ".local/share/lutris/runners/wine/wine-ge-8/bin/wine";
    fs::create_directories(fs::path(runner).parent_path());
    std::ofstream(runner)
        << "#!/bin/sh\n"
           "if [ \"$(wc -c)\" -eq 0 ]; then echo 'failed nothing came'; exit 1; fi\n"
           "echo \"$0 $WINEPREFIX\" >>\"$HOME/wine-ran\"\n"
           "echo 'started 1'\n";
    fs::permissions(runner, fs::perms::owner_all);
    std::ofstream(home / "bridge.exe") << "MZ";
    ClientFolder started;
    LauncherProcess launcher(
        started, emptyFolder(started),
        {"KRL_WINE_BRIDGE=" + QString::fromStdString(home / "bridge.exe"), "WINE=", "WINEPREFIX="});
    ASSERT_TRUE(launcher.waitForWindow());
    EXPECT_EQ(launcherFolder(launcher).toStdString(), client);
    for (int attempt = 0; attempt < 20 && launcher.waitForExit(500) < 0; ++attempt)
        clickInWindowTitled(LauncherProcess::WindowTitle, kPlay.x(), kPlay.y());
    EXPECT_EQ(launcher.waitForExit(), 0);
    // After Play the prefix's Wine stays up for the client, as a player's does; it is ended
    // here, as the home goes with the test and a server whose prefix is gone never ends.
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WINEPREFIX", QString::fromStdString(home / "Games/kr"));
    server.setProcessEnvironment(environment);
    server.start("wineserver", {"-k"});
    server.waitForFinished();
    // The bridge check with nothing handed over, then Play: the second run is the one noted.
    std::ifstream ran(home / "wine-ran");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ran), {}),
              runner + " " + home / "Games/kr" + "\n");
}

TEST(ClientFolderTest, OtherFolderIsTakenOnlyWhenItHoldsTheClient)
{
    FakeHome home;
    const std::string client = home.plantClient("Downloads/KR");
    fs::create_directories(home / "Downloads/empty");
    ClientFolder started;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(started.path());
    QStringList before, after;
    bool okWithout = true;
    QString note;
    const bool entered = choose([&](app::ClientFolderChooser &chooser) {
        before = listed(chooser);
        chooser.offerFolder(QString::fromStdString(home / "Downloads/empty"));
        okWithout = chooser.findChild<QPushButton *>("ok")->isEnabled() &&
                    chooser.findChild<QListWidget *>("foundFolders")->count() > 0;
        note = chooser.findChild<QLabel *>("note")->text();
        chooser.offerFolder(QString::fromStdString(client));
        after = listed(chooser);
        chooser.accept();
    });
    const QString now = QDir::currentPath();
    QDir::setCurrent(previous);
    EXPECT_TRUE(entered);
    EXPECT_EQ(before, QStringList{});
    EXPECT_FALSE(okWithout);
    EXPECT_TRUE(note.contains("no VKR.exe")) << note.toStdString();
    EXPECT_EQ(after, QStringList{client.c_str()});
    EXPECT_EQ(now.toStdString(), client);
    EXPECT_EQ(app::rememberedFolder(), client);
}

// The memory of the chosen folder is taken only where it is the player's own choice: a regular
// file of theirs in a folder of theirs that others cannot write. What another user put there (a
// shared XDG_CONFIG_HOME) would have Play start their program; a fifo hung the start. Anything
// else is passed over, and the launcher runs in the one client it finds.
TEST(ClientFolderTest, ARememberedFolderIsTakenOnlyFromThePlayersOwnFile)
{
    FakeHome home;
    const std::string found = home.plantClient(".wine-kr/drive_c/Games/KR");
    const std::string theirs = home.plantClient("Downloads/Theirs"); // where no search looks
    const std::string config = home / ".config/kestrin-launcher";
    const std::string file = config + "/client-folder";
    const bool root = geteuid() == 0;
    struct Case {
        std::string what;
        bool needsRoot;
        std::function<bool()> plantIt;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"the player's own", false, [&] { return app::rememberFolder(theirs); }, theirs},
        {"in a folder that others may write", false,
         [&] { return app::rememberFolder(theirs) && chmod(config.c_str(), 0777) == 0; }, found},
        {"in another user's folder", true,
         [&] { return app::rememberFolder(theirs) && chown(config.c_str(), 65534, 65534) == 0; },
         found},
    };
    for (const PlantedCase &c : kPlantedCases)
        cases.push_back({c.what, c.needsRoot,
                         [&, kind = c.kind] {
                             return fs::create_directories(config) &&
                                    chmod(config.c_str(), 0700) == 0 &&
                                    plant(file, kind, theirs + "\n");
                         },
                         found});
    for (const Case &c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.what);
        fs::remove_all(home / ".config");
        ASSERT_TRUE(c.plantIt());
        ClientFolder started;
        LauncherProcess launcher(started, emptyFolder(started), {});
        ASSERT_TRUE(launcher.waitForWindow());
        EXPECT_EQ(launcherFolder(launcher).toStdString(), c.expected);
    }
}

TEST(MessageBoxTest, BoxIsWideEnoughForItsWholeCaption)
{
    // The shortest of the launcher's prompts, under its longest caption.
    const QString caption = "VKRSrv Kestrin Realm Launcher";
    int width = 0, needed = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            timer.stop();
            QFont bold = box->font();
            bold.setBold(true);
            needed = QFontMetrics(bold).horizontalAdvance(caption);
            width = box->width();
            box->close();
        }
    });
    timer.start();
    app::ShowMessage("Run Launcher from vKR client folder", app::MessageIcon::Information, caption);
    // The caption, and at least the room of a title bar's icon and three buttons.
    EXPECT_GE(width, needed + 6 * QFontMetrics(QApplication::font()).height());
}

} // namespace
