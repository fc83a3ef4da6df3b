// "Play VKR" in the window of the test's own process. The game client is the stand-in client, a
// real program that reports what it read from the store; a real Windows client is beyond this
// machine.
#include "app/core/LauncherCore.h"
#include "platform/registry_sqlite.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tests/support/ReadResultPrinter.h"
#include "tests/support/StoreTestHelpers.h"
#include "tests/support/WindowFixture.h"

#include "app/qt/WebPane.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <vector>

namespace
{

void fillStore()
{
    std::string path = settings::GameKeyPath;
    ASSERT_EQ(Reg::CreateKeyPath(path), 0);
    ASSERT_EQ(settings::GameKey().write("Graphic", "3"), platform::kErrorSuccess);
}

bool processGone(pid_t pid)
{
    return waitFor([pid] { return !QFile::exists(QString("/proc/%1").arg(pid)); }, 5000);
}

// In the test's own process: the window, in the client folder as working directory.
class PlayTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        workInFolder();
        qputenv("KRL_STANDIN_REPORT", folder.file("standin-report.txt").toLocal8Bit());
    }
    void TearDown() override
    {
        folder.stopStandIn();
        qunsetenv("KRL_STANDIN_REPORT");
        WindowFixture::TearDown();
    }
    void play(const QString &address)
    {
        auto *box = control<QLineEdit>("Text1");
        box->clear();
        box->setText(address);
        click("Command4");
    }
};

TEST_F(PlayTest, WritesTheBoxAsItStandsAndStartsTheClient)
{
    const QString texts[] = {"",
                             "203.0.113.9",
                             "  spaced out  ",
                             "\"quoted\" 'single'",
                             "a;b && c | d",
                             "$(touch pwned) `touch pwned2`",
                             "caf\u00e9 \u0444",
                             "line\nbreak"};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        QFile::remove(folder.file("standin-report.txt"));
        folder.installStandIn();
        fillStore();
        form.show();
        play(text);
        EXPECT_FALSE(form.isVisible()); // the window is unloaded
        const std::string expected = text.toLocal8Bit().toStdString();
        for (const char *name : {"Server1", "Server2", "Server3"})
            EXPECT_EQ(settings::GameKey().read(name), expected) << name;
        QStringList report = folder.awaitStandInReport();
        ASSERT_GE(report.size(), 5);
        EXPECT_EQ(report[1], "cwd=" + QDir(folder.path()).canonicalPath());
        if (!text.contains('\n')) { // the report gives each value one line
            EXPECT_EQ(report[2], "Server1=" + text);
            EXPECT_EQ(report[4], "Server3=" + text);
        }
        // The client is reaped once it ends: no zombie stays behind.
        pid_t pid = report[0].mid(4).toInt();
        folder.stopStandIn();
        EXPECT_TRUE(processGone(pid));
    }
    EXPECT_FALSE(QFile::exists(folder.file("pwned")) || QFile::exists(folder.file("pwned2")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// A server value that cannot be written stops Play: the client would connect wherever it did
// before. The message names the failure and the store's file; the launcher stays.
TEST_F(PlayTest, AnAddressThatCannotBeWrittenShowsWhyAndStartsNoClient)
{
    struct Case {
        const char *store;
        const char *reason;
    };
    const Case cases[] = {
        {"a file that is no database", "(error 1009)"},
        {"the key gone after start", "key does not exist (error 2)"},
    };
    folder.installStandIn();
    const QString report = folder.file("standin-report.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.store);
        StoreSandbox own;
        std::string garbage;
        if (std::string(c.store).find("no database") != std::string::npos) {
            garbage.assign(2048, 'z');
            std::ofstream(platform::registryStorePath(), std::ios::binary) << garbage;
        }
        app::Form1 window;
        ASSERT_TRUE(window.Load());
        ASSERT_TRUE(showActivated(window));
        if (garbage.empty()) {
            std::string path = settings::GameKeyPath;
            ASSERT_EQ(Reg::DeleteKeyPath(path), 0);
        }
        messages.clear();
        auto *box = window.findChild<QLineEdit *>("Text1");
        box->setText("10.1.2.3");
        QTest::mouseClick(window.findChild<QPushButton *>("Command4"), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1);
        const QString &message = messages[0];
        EXPECT_TRUE(message.startsWith("Private VKR Client Launcher|-|The server's address could "
                                       "not be written"))
            << message.toStdString();
        for (const QString &part : {QString("(Server1)"), QString(c.reason),
                                    QString::fromStdString(platform::registryStorePath())})
            EXPECT_TRUE(message.contains(part)) << message.toStdString();
        EXPECT_TRUE(window.isVisible()); // the launcher stays
        // A client started in spite of the refusal would write its report from a process of its
        // own a while later: nothing tells that none was started, so it is given that while.
        processEventsFor(300);
        EXPECT_FALSE(QFile::exists(report)); // no client
        if (!garbage.empty())
            EXPECT_TRUE(storetest::fileBytes(platform::registryStorePath()) == garbage);
        else
            EXPECT_FALSE(settings::GameKey().read("Server1").hasValue()); // the key not made
    }
    messages.clear();
}

// Without the browser engine (none where the launcher looks for it) the panes stay empty but for
// a short text, no message comes, and Play works.
TEST_F(PlayTest, WithoutTheBrowserEngineThePanesSaySoAndPlayStillWorks)
{
    QTemporaryDir empty;
    const QByteArray before = qgetenv(WebPane::PluginDirVariable);
    qputenv(WebPane::PluginDirVariable, empty.path().toLocal8Bit());
    folder.installStandIn();
    startWithPanes();
    qputenv(WebPane::PluginDirVariable, before);
    for (const char *name : {"Account", "ThongBao"}) {
        auto *pane = control<WebPane>(name);
        EXPECT_EQ(pane->view(), nullptr) << name;
        auto *text = pane->findChild<QLabel *>("unavailable");
        ASSERT_NE(text, nullptr) << name;
        EXPECT_TRUE(text->isVisible()) << name;
        EXPECT_EQ(text->text().toStdString(),
                  "This page cannot be shown here: the launcher's browser engine cannot be "
                  "loaded. \"Home Page\" opens the site in the web browser.");
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    play("10.1.2.3");
    EXPECT_FALSE(form.isVisible());
    QStringList report = folder.awaitStandInReport();
    ASSERT_GE(report.size(), 3);
    EXPECT_EQ(report[2], "Server1=10.1.2.3");
}

TEST_F(PlayTest, WithoutTheClientEveryPressShowsTheMessageAndChangesNothing)
{
    start();
    ASSERT_EQ(settings::GameKey().write("Server1", "before"), platform::kErrorSuccess);
    for (bool folderNamedSo : {false, true}) {
        if (folderNamedSo) {
            ASSERT_TRUE(QDir(folder.path()).mkdir("VKR.exe"));
        }
        for (int press = 0; press < 3; ++press)
            play("10.9.9.9");
    }
    const QString missing = "VKRSrv Kestrin Realm Launcher|i|Run Launcher from vKR client folder";
    EXPECT_EQ(messages, QStringList(6, missing));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(settings::GameKey().read("Server1"), "before");
    EXPECT_EQ(settings::GameKey().read("Server2"), std::string(255, ' '));
}

// Start-up's word on the store: a first-run fill that failed (on a full disk, say) is told as a
// store that cannot be written, once, even where the key could be written afterwards.
TEST(StoreStateAtStartTest, AFillThatFailedIsToldOnce)
{
    StoreSandbox store;
    std::vector<app::Message> shown;
    const app::ShowBox show = [&](const app::Message &message) { shown.push_back(message); };
    app::TellStoreState(show, platform::kErrorSuccess);
    EXPECT_TRUE(shown.empty());
    app::TellStoreState(show, platform::kErrorDiskFull);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt.rfind("The game's settings cannot be stored.", 0), 0u)
        << shown[0].prompt;
    EXPECT_NE(shown[0].prompt.find("(error 112)"), std::string::npos) << shown[0].prompt;
}

} // namespace
