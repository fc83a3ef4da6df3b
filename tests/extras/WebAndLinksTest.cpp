// The browser panes against a real HTTP server on loopback, the two links, and the sound
// buttons' messages, in the real window. The system's browser is beyond this machine: the links
// run an xdg-open stand-in, put first on PATH, that records what it was given.
#include "app/qt/WebPane.h"
#include "config/BuildOptions.h"
#include "tests/support/LockedEntry.h"
#include "tests/support/Processes.h"
#include "tests/support/TinyHttpServer.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{

class WindowTest : public WindowFixture
{
protected:
    WebPane *pane(const char *name) { return control<WebPane>(name); }
    QWebEngineView *view(const char *name)
    {
        return qobject_cast<QWebEngineView *>(pane(name)->view());
    }

    // The text of the page a pane shows, once it has loaded.
    static QString pageText(WebPane *pane)
    {
        QString text;
        bool done = false;
        qobject_cast<QWebEngineView *>(pane->view())
            ->page()
            ->toPlainText([&](const QString &result) {
                text = result;
                done = true;
            });
        waitFor([&] { return done; });
        return text;
    }
};

const QString kSite = QString("http://") + build::WebSiteHost;

TEST_F(WindowTest, PanesShowTheNewsAndVotePages)
{
    TinyHttpServer site(
        {{"/center.html", "<html><body><h1>Realm news</h1>Server is up</body></html>"},
         {"/vote.html", "<html><body>Vote for the realm</body></html>"}});
    if (!site.listen(QHostAddress(build::WebSiteHost), 80))
        GTEST_SKIP() << "cannot listen on the web site's port 80: "
                     << site.errorString().toStdString();
    startWithPanes();
    EXPECT_EQ(pane("Account")->navigatedUrl().toString(), kSite + "/center.html");
    EXPECT_EQ(pane("ThongBao")->navigatedUrl().toString(), kSite + "/vote.html");
    ASSERT_TRUE(waitFor([&] {
        return pageText(pane("Account")).contains("Server is up") &&
               pageText(pane("ThongBao")).contains("Vote for the realm");
    }));
    EXPECT_EQ(view("Account")->url().toString(), kSite + "/center.html");
    EXPECT_EQ(view("ThongBao")->url().toString(), kSite + "/vote.html");
    EXPECT_TRUE(site.requests.contains("/center.html"));
    EXPECT_TRUE(site.requests.contains("/vote.html"));
    // The status probe had no server: the panes loaded all the same.
    click("Command6"); // refused anew
    EXPECT_TRUE(waitFor([&] { return form.findChild<QWidget *>("Offline")->isVisible(); }));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(WindowTest, SiteThatIsDownLeavesTheWindowWorking)
{
    startWithPanes();
    QSignalSpy loaded(view("Account"), &QWebEngineView::loadFinished);
    ASSERT_TRUE(waitFor([&] { return loaded.count() >= 1; }));
    EXPECT_FALSE(loaded.first().first().toBool());
    click("Command6"); // refused anew
    EXPECT_TRUE(waitFor([&] { return form.findChild<QWidget *>("Offline")->isVisible(); }));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.isEmpty());
}

// Enter and Esc press nothing in the form, but inside a pane they are the page's: Enter in a field
// of the vote page sends its form.
TEST_F(WindowTest, EnterInAPageSendsItsForm)
{
    TinyHttpServer site(
        {{"/center.html", "<html><body>news</body></html>"},
         {"/vote.html", "<html><body><form action=\"/voted.html\"><input name=\"who\">"
                        "</form></body></html>"},
         {"/voted.html", "<html><body>Thanks</body></html>"}});
    if (!site.listen(QHostAddress(build::WebSiteHost), 80))
        GTEST_SKIP() << "cannot listen on the web site's port 80: "
                     << site.errorString().toStdString();
    startWithPanes();
    QWebEngineView *vote = view("ThongBao");
    activateForKeys();
    realClick(vote, {20, 10}); // into the field, as the player would
    // Once the page is there, its field has the focus.
    bool focused = false;
    ASSERT_TRUE(waitFor([&] {
        vote->page()->runJavaScript(
            "var field = document.querySelector('input'); if (field) field.focus(); "
            "document.activeElement ? document.activeElement.name : ''",
            [&](const QVariant &name) { focused = focused || name.toString() == "who"; });
        return focused;
    }));
    QString typed;
    auto readField = [&] {
        vote->page()->runJavaScript("document.querySelector('input').value",
                                    [&](const QVariant &value) { typed = value.toString(); });
        return typed.contains("e");
    };
    for (int tries = 0; tries < 3 && !typed.contains("e"); ++tries)
        realKey(XK_e, readField);
    ASSERT_TRUE(typed.contains("e")) << "the page took no key";
    const QString sent = "/voted.html?who=" + typed;
    EXPECT_TRUE(realKey(XK_Return, [&] { return site.requests.contains(sent); }))
        << site.requests.join(" ").toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.isEmpty());
}

// The links, with the stand-in browser opener first on PATH.
class LinksTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        path = qgetenv("PATH");
        QDir(folder.path()).mkdir("bin");
        folder.write("bin/xdg-open", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$*\" >> \"" +
                                         folder.file("opened.txt").toLocal8Bit() + "\"\n");
        QFile::setPermissions(folder.file("bin/xdg-open"),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        qputenv("PATH", folder.file("bin").toLocal8Bit() + ":" + path);
    }
    void TearDown() override
    {
        qputenv("PATH", path);
        WindowTest::TearDown();
    }
    QStringList opened() const { return folder.lines("opened.txt"); }
    QByteArray path;
};

TEST_F(LinksTest, HomePageAndForumOpenTheirAddressesEachPress)
{
    startWithPanes();
    click("Command2");
    ASSERT_TRUE(waitFor([&] { return opened().size() == 1; }));
    EXPECT_EQ(opened()[0], "1|" + kSite); // one argument, no "/" after the host
    click("Command3");
    click("Command3");
    ASSERT_TRUE(waitFor([&] { return opened().size() == 3; }));
    const QString forum = QString("1|http://") + build::ForumHost + "/MW";
    EXPECT_EQ(opened()[1], forum);
    EXPECT_EQ(opened()[2], forum);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LinksTest, BrowserOpenerInheritsOnlyTheStandardStreams)
{
    // An opener that records its process number and becomes "sleep": its open descriptors are
    // then exactly those it inherited from the window, browser engine and all.
    folder.write("bin/xdg-open", "#!/bin/sh\necho $$ > \"" +
                                     folder.file("opener.pid").toLocal8Bit() +
                                     "\"\nexec sleep 30\n");
    startWithPanes();
    ASSERT_GT(openDescriptors(getpid()).size(), 10); // the engine's files, sockets and pipes
    click("Command3");
    ASSERT_TRUE(waitFor([&] { return folder.lines("opener.pid").size() == 1; }));
    const pid_t opener = folder.lines("opener.pid").front().toInt();
    ASSERT_TRUE(waitFor([&] { return programName(opener) == "sleep"; }));
    const QStringList descriptors = openDescriptors(opener);
    kill(opener, SIGKILL);
    ASSERT_EQ(descriptors.size(), 3) << descriptors.join('\n').toStdString();
    for (int fd = 0; fd < 3; ++fd)
        EXPECT_TRUE(descriptors[fd].startsWith(QString::number(fd) + " ->"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LinksTest, MissingBrowserOpenerEndsTheLauncherWithAMessage)
{
    startWithPanes();
    qputenv("PATH", folder.file("nowhere").toLocal8Bit());
    click("Command2");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Private VKR Client Launcher|-|"));
    EXPECT_TRUE(messages[0].contains("xdg-open") && messages[0].contains("No such file"))
        << messages[0].toStdString();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(WindowTest, SoundButtonsShowTheirMessageWhateverTheRenamesDid)
{
    workInFolder();
    folder.write("wav", "not a folder, but renamed all the same");
    startWithPanes();
    click("Command1");
    EXPECT_TRUE(QFile::exists(folder.file("wav1")));
    click("Command1");
    click("Command7");
    click("Command7");
    EXPECT_TRUE(QFile::exists(folder.file("wav")));
    const QString off = "vKR Sound Remover|i|All sounds has been disabled";
    const QString on = "vKR Sound Remover|i|All sounds has been turned on";
    EXPECT_EQ(messages, (QStringList{off, off, on, on}));
}

// What the buttons could not rename is named in one box, with the warning icon; the rest is
// renamed and stays so. An immutable file (with root), a folder that cannot be written and a row
// whose two names both exist.
TEST_F(WindowTest, SoundButtonsNameWhatTheyCouldNotRename)
{
    workInFolder();
    QDir(folder.path()).mkpath("StartImage/Opening");
    QDir(folder.path()).mkpath("StartImage/login");
    QDir(folder.path()).mkpath("image/Sinimage/Sound");
    QDir(folder.path()).mkpath("wav");
    QDir(folder.path()).mkpath("wav1");
    folder.write("StartImage/Opening/Intro.wav", "intro");
    folder.write("StartImage/login/CharacterSelect.wav", "select");
    const std::string root = folder.path().toStdString() + "/";
    LockedEntry lockedFile(root + "StartImage/Opening/Intro.wav");
    LockedEntry lockedFolder(root + "StartImage/login");
    ASSERT_TRUE(lockedFolder.held());
    const QString why = geteuid() == 0 ? "operation not permitted" : "permission denied";
    start();

    click("Command1");
    QString notRenamed;
    if (lockedFile.held())
        notRenamed += "StartImage/Opening/Intro.wav: " + why + "\n";
    else
        std::cout << "[ SKIPPED  ] the immutable file: needs root\n";
    notRenamed += "StartImage/login/CharacterSelect.wav: " + why +
                  "\nwav: wav1 exists as well, and both were left as they are\n";
    EXPECT_EQ(messages, (QStringList{"vKR Sound Remover|w|Some sounds could not be turned off. "
                                     "These were not renamed:\n\n" +
                                     notRenamed + "\nEverything else has been turned off."}));
    EXPECT_TRUE(QFile::exists(folder.file("image/Sinimage/Sound1")));
    EXPECT_EQ(QFile::exists(folder.file("StartImage/Opening/Intro1.wav")), !lockedFile.held());

    messages.clear();
    click("Command7");
    EXPECT_EQ(messages,
              (QStringList{"vKR Sound Remover|w|Some sounds could not be turned on. These were "
                           "not renamed:\n\nwav1: wav exists as well, and both were left as "
                           "they are\n\nEverything else has been turned on."}));
    EXPECT_TRUE(QFile::exists(folder.file("image/Sinimage/Sound")));
    EXPECT_TRUE(QFile::exists(folder.file("StartImage/Opening/Intro.wav")));
    EXPECT_TRUE(form.isVisible());
}

} // namespace
