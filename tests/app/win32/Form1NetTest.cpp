// The Windows launcher's status probe, web panes and links: the real kestrin-launcher.exe under
// Wine, driven by real clicks, against real Winsock listeners and an HTTP server on the server's
// and the web site's loopback addresses. It runs in a Wine prefix of its own
// (tests/support/wine_explorer_prefix.sh) whose C:\windows\explorer.exe is a stand-in that records
// how it was started: the system's browser is beyond this machine. Wine here has no HTML engine, so
// the pages are never drawn: what is seen of the panes is the requests the server receives, and
// that no message comes.
#include "Win32Launcher.h"
#include "config/BuildOptions.h"
#include "tests/support/WinHttpServer.h"
#include "tests/support/WinListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

bool shown(HWND control)
{
    return IsWindowVisible(control);
}

// What the screen shows where the three pictures lie, as a sum of its pixels.
unsigned long picturePixels(HWND picture)
{
    RECT rect;
    GetWindowRect(picture, &rect);
    HDC screen = GetDC(nullptr);
    unsigned long sum = 0;
    for (int y = rect.top; y < rect.bottom; y += 2)
        for (int x = rect.left; x < rect.right; x += 2)
            sum = sum * 31 + GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return sum;
}

// The status picture on top where the three lie, as the window orders them.
std::string seen(Win32Launcher &launcher)
{
    HWND online = launcher.control("Online");
    RECT rect;
    GetWindowRect(online, &rect);
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    HWND frame = GetParent(online);
    ScreenToClient(frame, &centre);
    return launcher.nameOf(ChildWindowFromPointEx(frame, centre, CWP_SKIPINVISIBLE));
}

class Form1NetTest : public ::testing::Test
{
protected:
    void start()
    {
        launcher = std::make_unique<Win32Launcher>(folder);
        ASSERT_NE(launcher->waitForWindow(), nullptr);
    }
    // "Check Status"; clickCentre returns once the launcher has handled the click.
    void check() { clickCentre(launcher->control("Command6")); }
    bool visible(const char *picture) { return shown(launcher->control(picture)); }
    // Waits for the picture that a check shows: a probe that is over connects anew first.
    bool becomesVisible(const char *picture, const std::function<void()> &meanwhile = {})
    {
        return waitUntil(
            [&] {
                if (meanwhile)
                    meanwhile();
                return visible(picture);
            },
            8000);
    }
    // No box is shown, once the launcher has handled what it was sent: a handler shows its box
    // before it returns.
    bool noMessage()
    {
        return launcher->handled() && visibleWindowsOf(launcher->processId(), "#32770").empty();
    }

    ClientFolder folder;
    std::unique_ptr<Win32Launcher> launcher;
};

TEST_F(Form1NetTest, ConnectedProbeShowsOnlineAtEveryCheck)
{
    WinListener server(build::ServerAddress);
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    EXPECT_EQ(textOf(launcher->control("Text1")), build::ServerAddress);
    EXPECT_TRUE(visible("Image1"));
    // The probe connects in the background: the first check that shows Online comes once the
    // launcher has heard of its connection.
    ASSERT_TRUE(waitUntil([&] {
        server.acceptAll();
        check();
        return visible("Online");
    }));
    for (int i = 0; i < 3; ++i) {
        server.acceptAll();
        check();
        EXPECT_TRUE(visible("Online"));
        EXPECT_FALSE(visible("Offline"));
        EXPECT_FALSE(visible("Image1"));
    }
    // Text typed into the address box changes neither the probe nor the check.
    HWND box = launcher->control("Text1");
    clickCentre(box);
    ASSERT_TRUE(launcher->waitForFocus(box));
    pressKey(VK_END);
    typeText("9");
    EXPECT_TRUE(waitUntil([&] { return textOf(box) == std::string(build::ServerAddress) + "9"; }));
    check();
    EXPECT_TRUE(visible("Online"));
    EXPECT_FALSE(visible("Offline"));
    EXPECT_TRUE(noMessage());
}

TEST_F(Form1NetTest, RefusedProbeShowsOffline)
{
    start();
    clickCentre(launcher->control("Image1")); // the pictures do nothing
    EXPECT_TRUE(visible("Image1"));
    EXPECT_FALSE(visible("Offline"));
    check();
    EXPECT_TRUE(becomesVisible("Offline"));
    EXPECT_FALSE(visible("Online"));
    EXPECT_FALSE(visible("Image1"));
    EXPECT_EQ(seen(*launcher), "Offline");
    EXPECT_TRUE(noMessage());
}

// The check follows the server: one that starts after the launcher, one that ends idle
// connections (here after 2 s, as a web server ends one that sends no request), one that stops.
// The picture seen is the last check's.
TEST_F(Form1NetTest, TheCheckFollowsAServerThatStartsClosesIdleConnectionsAndStops)
{
    start();
    check();
    ASSERT_TRUE(becomesVisible("Offline"));
    auto server = std::make_unique<WinListener>(build::ServerAddress);
    if (!server->ok())
        GTEST_SKIP() << server->whyNot();
    auto serve = [&] { server->closeIdleAfter(2000); };
    check();
    ASSERT_TRUE(becomesVisible("Online", serve));
    EXPECT_EQ(seen(*launcher), "Online");
    // The server ends the probe's connection once it has been idle 2 s: a check after that
    // connects anew.
    ASSERT_TRUE(waitUntil([&] { return serve(), server->closeIdleAfter(2000) >= 1; }, 8000));
    check();
    EXPECT_EQ(seen(*launcher), "Online");
    ASSERT_TRUE(waitUntil([&] { return serve(), server->closeIdleAfter(2000) >= 2; }, 8000));
    server.reset();
    // The launcher learns that the connection was closed from its socket's notice, which nothing
    // outside shows: Check Status is pressed until it shows Offline.
    ASSERT_TRUE(waitUntil(
        [&] {
            check();
            return waitUntil([&] { return seen(*launcher) == "Offline"; }, 1000);
        },
        15000));
    EXPECT_TRUE(visible("Online")); // never hidden again
    EXPECT_TRUE(noMessage());
}

TEST_F(Form1NetTest, PendingHandshakeShowsOfflineAfterTheWaitThenOnlineOnTop)
{
    WinListener server(build::ServerAddress, true);
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start(); // the window shows while the probe still connects
    const DWORD begin = GetTickCount();
    check();
    EXPECT_TRUE(visible("Image1")); // the check waits for the handshake, the window does not
    ASSERT_TRUE(becomesVisible("Offline"));
    EXPECT_GE(GetTickCount() - begin, 2900u);
    EXPECT_FALSE(visible("Online"));
    const unsigned long offlineLook = picturePixels(launcher->control("Offline"));
    // Once the queue drains, the handshake completes; a later check finds the probe connected.
    EXPECT_TRUE(waitUntil(
        [&] {
            server.acceptAll();
            check();
            return visible("Online");
        },
        20000));
    EXPECT_TRUE(visible("Offline"));
    EXPECT_EQ(seen(*launcher), "Online");
    EXPECT_NE(picturePixels(launcher->control("Online")), offlineLook);
}

TEST_F(Form1NetTest, PanesAskForTheirPagesAndTheWindowDoesNotWait)
{
    WinHttpServer site(build::WebSiteHost);
    if (!site.ok())
        GTEST_SKIP() << site.whyNot();
    start();
    // The window is up and answers while the server still holds both pages back.
    ASSERT_TRUE(
        waitUntil([&] { return site.asked("/center.html") && site.asked("/vote.html"); }, 10000));
    EXPECT_EQ(site.answered(), 0);
    check();
    EXPECT_TRUE(becomesVisible("Offline"));
    site.release();
    EXPECT_TRUE(noMessage());
}

TEST_F(Form1NetTest, SiteThatIsDownShowsNoMessage)
{
    start();
    // The panes' loads fail in the background and give no sign that can be seen from outside
    // (Wine here has no HTML engine): a fixed pause gives a message the time to come.
    settle(1000);
    EXPECT_TRUE(noMessage());
    check(); // and the window goes on working
    EXPECT_TRUE(becomesVisible("Offline"));
}

// "Home Page" and "Forum" run the system's explorer, maximised, each press anew, also with an
// explorer.exe decoy in the client folder, where Windows would look first for a program named
// without a folder.
TEST_F(Form1NetTest, LinksRunTheSystemsExplorerWithTheUrl)
{
    char windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryA(windows, MAX_PATH);
    const std::string explorer = std::string(windows) + "\\explorer.exe";
    ASSERT_TRUE(CopyFileA(explorer.c_str(), folder.file("explorer.exe").string().c_str(), FALSE));
    start();
    auto calls = [&](std::size_t count) {
        std::vector<std::string> lines;
        waitUntil(
            [&] {
                lines.clear();
                std::ifstream file(folder.file("explorer-calls.txt"));
                for (std::string line; std::getline(file, line);) {
                    line = line.substr(0, line.find('\r'));
                    std::transform(line.begin(), line.end(), line.begin(),
                                   [](unsigned char c) { return std::tolower(c); });
                    lines.push_back(line);
                }
                return lines.size() >= count;
            },
            10000);
        return lines;
    };
    std::string lowerExplorer = explorer;
    std::transform(lowerExplorer.begin(), lowerExplorer.end(), lowerExplorer.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const std::string home = lowerExplorer + "|explorer.exe http://" + build::WebSiteHost + "|3";
    const std::string forum = lowerExplorer + "|explorer.exe http://" + build::ForumHost + "/mw|3";
    clickCentre(launcher->control("Command2"));
    EXPECT_EQ(calls(1), std::vector<std::string>{home});
    clickCentre(launcher->control("Command3"));
    EXPECT_EQ(calls(2), (std::vector<std::string>{home, forum}));
    clickCentre(launcher->control("Command3"));
    EXPECT_EQ(calls(3), (std::vector<std::string>{home, forum, forum}));
    EXPECT_TRUE(noMessage());
}

} // namespace
