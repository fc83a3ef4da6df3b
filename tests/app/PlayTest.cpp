// "Play VKR" in the window of the test's own process. The game client is the stand-in client, a
// real program that reports what it read from the store; a real Windows client is beyond this
// machine.
#include "platform/registry_sqlite.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tests/support/ReadResultPrinter.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace
{

void fillStore()
{
    std::string path = settings::GameKeyPath;
    Reg::CreateKeyPath(path);
    settings::WriteGameValue("Graphic", "3");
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
            EXPECT_EQ(settings::ReadGameValue(name), expected) << name;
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

TEST_F(PlayTest, WithoutTheKeyTheClientStillStartsAndNothingIsWritten)
{
    folder.installStandIn();
    const std::string garbage(2048, 'z');
    std::ofstream(platform::registryStorePath(), std::ios::binary) << garbage;
    start();
    play("10.1.2.3");
    EXPECT_FALSE(form.isVisible());
    QStringList report = folder.awaitStandInReport();
    ASSERT_GE(report.size(), 3);
    EXPECT_EQ(report[2], "Server1=(no key)");
    std::ifstream in(platform::registryStorePath(), std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == garbage);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PlayTest, WithoutTheClientEveryPressShowsTheMessageAndChangesNothing)
{
    start();
    settings::WriteGameValue("Server1", "before");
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
    EXPECT_EQ(settings::ReadGameValue("Server1"), "before");
    EXPECT_EQ(settings::ReadGameValue("Server2"), std::string(255, ' '));
}

} // namespace
