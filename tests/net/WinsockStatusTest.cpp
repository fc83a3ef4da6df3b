// The Win32 status probe and "Check Status" under Wine, against real Winsock listeners on the
// server address's port 80 (loopback: the launcher is built for a 127.0.0.0/8 address here).
// The panel's controls are plain Win32 controls in a window of the test's own; Online and
// Offline show black and white bitmaps so that the picture seen on top can be read from pixels.
#include "app/win32/Win32StatusPanel.h"
#include "app/win32/WinsockSocket.h"
#include "config/BuildOptions.h"
#include "net/GetIP.h"
#include "platform/win32.h"
#include "tests/support/WinListener.h"
#include "tests/support/WinMessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

constexpr RECT kPictures{40, 70, 161, 99}; // where the three pictures lie

// The panel's four controls in a window, with Online made before or after Offline.
class PanelWindow
{
public:
    explicit PanelWindow(bool onlineFirst = true)
    {
        window = CreateWindowExA(0, "STATIC", "status panel", WS_OVERLAPPEDWINDOW, 100, 100, 260,
                                 180, nullptr, nullptr, nullptr, nullptr);
        Text1 = child("EDIT", ES_CENTER, 64, 16, 97, 13);
        Image1 = child("STATIC", SS_GRAYRECT | WS_VISIBLE);
        if (onlineFirst) {
            Online = picture(RGB(0, 0, 0));
            Offline = picture(RGB(255, 255, 255));
        } else {
            Offline = picture(RGB(255, 255, 255));
            Online = picture(RGB(0, 0, 0));
        }
        SetWindowTextA(Text1, build::ServerAddress);
    }
    ~PanelWindow()
    {
        DestroyWindow(window);
        for (HBITMAP bitmap : bitmaps_)
            DeleteObject(bitmap);
    }

    net::Win32StatusControls controls() const { return {Text1, Image1, Offline, Online}; }
    std::string text() const
    {
        char buffer[256] = {};
        GetWindowTextA(Text1, buffer, sizeof buffer);
        return buffer;
    }
    // The picture the player sees where the three lie, by window order and by its pixels.
    std::string seen() const
    {
        const POINT centre{(kPictures.left + kPictures.right) / 2,
                           (kPictures.top + kPictures.bottom) / 2};
        HWND top = ChildWindowFromPointEx(window, centre, CWP_SKIPINVISIBLE);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        HDC dc = GetDC(window);
        const COLORREF colour = GetPixel(dc, centre.x, centre.y);
        ReleaseDC(window, dc);
        const std::string byPixels = colour == RGB(0, 0, 0)         ? "black"
                                     : colour == RGB(255, 255, 255) ? "white"
                                                                    : std::to_string(colour);
        const std::string byOrder = top == Online    ? "Online"
                                    : top == Offline ? "Offline"
                                    : top == Image1  ? "Image1"
                                                     : "none";
        return byOrder + "/" + byPixels;
    }

    HWND window, Text1, Image1, Offline, Online;

private:
    // A picture control showing a bitmap of one colour.
    HWND picture(COLORREF colour)
    {
        const RECT area{0, 0, kPictures.right - kPictures.left, kPictures.bottom - kPictures.top};
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        bitmaps_.push_back(bitmap);
        HWND control = child("STATIC", SS_BITMAP);
        SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
        return control;
    }
    std::vector<HBITMAP> bitmaps_;

    HWND child(const char *windowClass, DWORD style, int x = kPictures.left, int y = kPictures.top,
               int w = kPictures.right - kPictures.left, int h = kPictures.bottom - kPictures.top)
    {
        return CreateWindowExA(0, windowClass, "", WS_CHILD | style | (style & WS_VISIBLE), x, y, w,
                               h, window, nullptr, nullptr, nullptr);
    }
};

class WinsockStatusTest : public ::testing::Test
{
protected:
    void start()
    {
        const DWORD begin = GetTickCount();
        panel.StartStatusProbe();
        panel.FillServerAddressBox();
        ShowWindow(form.window, SW_SHOW);
        UpdateWindow(form.window);
        startMs = GetTickCount() - begin;
    }
    void check() { panel.Command6_Click(); }
    bool visible(HWND picture) { return IsWindowVisible(picture); }
    int state() { return T.State(); }

    PanelWindow form;
    net::WinsockSocket T;
    net::Win32StatusPanel panel{form.controls(), &T, build::ServerAddress};
    DWORD startMs = 0;
};

TEST_F(WinsockStatusTest, ConnectedProbeShowsOnlineAtEveryCheck)
{
    WinListener server(build::ServerAddress);
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    EXPECT_EQ(T.RemoteHost, build::ServerAddress);
    EXPECT_EQ(T.RemotePort, 80);
    ASSERT_TRUE(pumpUntil([&] { return state() == net::sckConnected; }));
    for (int i = 0; i < 3; ++i) {
        server.acceptAll();
        check();
        EXPECT_TRUE(visible(form.Online));
        EXPECT_FALSE(visible(form.Offline));
        EXPECT_FALSE(visible(form.Image1));
        EXPECT_EQ(state(), net::sckConnected);
    }
    EXPECT_EQ(form.seen(), "Online/black");
    EXPECT_EQ(form.text(), build::ServerAddress);
}

// A server that starts after the launcher: the check after a refused probe connects anew.
TEST_F(WinsockStatusTest, AServerThatStartsAfterTheLauncherIsSeenAtTheNextCheck)
{
    start();
    ASSERT_TRUE(pumpUntil([&] { return state() == net::sckError; }));
    check();
    ASSERT_TRUE(pumpUntil([&] { return visible(form.Offline); })); // refused anew
    EXPECT_FALSE(visible(form.Online));
    EXPECT_FALSE(visible(form.Image1));
    EXPECT_EQ(form.seen(), "Offline/white");

    WinListener server(build::ServerAddress);
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    check();
    ASSERT_TRUE(pumpUntil([&] { return visible(form.Online); }));
    EXPECT_TRUE(visible(form.Offline)); // never hidden again
    EXPECT_EQ(form.seen(), "Online/black");
}

// A handshake that does not complete: the check returns at once, and shows Offline once 3 s
// have passed; once the handshake completes, a check shows Online.
TEST_F(WinsockStatusTest, PendingHandshakeShowsOfflineAfterTheWaitAndTheWindowDoesNotWait)
{
    WinListener server(build::ServerAddress, true);
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    EXPECT_LT(startMs, 1000u);
    // Nothing tells that a handshake will not complete: the probe is given a while to show
    // that it stays pending.
    pumpFor(300);
    EXPECT_EQ(state(), net::sckConnecting);
    const DWORD begin = GetTickCount();
    check();
    EXPECT_LT(GetTickCount() - begin, 500u); // the click returns without waiting
    EXPECT_TRUE(visible(form.Image1));
    ASSERT_TRUE(pumpUntil([&] { return visible(form.Offline); }));
    EXPECT_GE(GetTickCount() - begin, 2900u);
    EXPECT_FALSE(visible(form.Online));

    ASSERT_TRUE(pumpUntil(
        [&] {
            server.acceptAll();
            return state() == net::sckConnected;
        },
        20000));
    check();
    EXPECT_TRUE(visible(form.Offline));
    EXPECT_TRUE(visible(form.Online));
    EXPECT_EQ(form.seen(), "Online/black");
}

// A web server ends a connection that sends no request (here after 2 s): a check after that
// connects anew and finds the server up.
TEST_F(WinsockStatusTest, AConnectionTheServerClosedWhenIdleIsMadeAgainAtTheCheck)
{
    WinListener server(build::ServerAddress);
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    auto serving = [&](int state) {
        return [&, state] {
            server.closeIdleAfter(2000);
            return this->state() == state;
        };
    };
    ASSERT_TRUE(pumpUntil(serving(net::sckConnected)));
    ASSERT_TRUE(pumpUntil(serving(net::sckClosing)));
    for (int round = 0; round < 2; ++round) {
        check();
        ASSERT_TRUE(pumpUntil([&] {
            server.closeIdleAfter(2000);
            return visible(form.Online);
        }));
        EXPECT_FALSE(visible(form.Offline));
        ASSERT_TRUE(pumpUntil(serving(net::sckClosing)));
    }
    EXPECT_GE(server.closeIdleAfter(2000), 3);
}

// A server that stops: its connection ends, and the check after that finds it gone, whichever
// order the window made the pictures in. The last check's picture is the one seen.
TEST(WinsockStatusOrderTest, AServerThatStopsShowsOfflineOnTopAtTheNextCheck)
{
    for (bool onlineFirst : {true, false}) {
        SCOPED_TRACE(onlineFirst ? "Online made first" : "Offline made first");
        auto server = std::make_unique<WinListener>(build::ServerAddress);
        if (!server->ok())
            GTEST_SKIP() << server->whyNot();
        PanelWindow form(onlineFirst);
        net::WinsockSocket T;
        net::Win32StatusPanel panel(form.controls(), &T, build::ServerAddress);
        panel.StartStatusProbe();
        ShowWindow(form.window, SW_SHOW);
        ASSERT_TRUE(pumpUntil([&] { return T.State() == net::sckConnected; }));
        panel.Command6_Click();
        EXPECT_EQ(form.seen(), "Online/black");
        server->acceptAll();
        server.reset(); // the listener and its connections go
        ASSERT_TRUE(pumpUntil([&] { return T.State() != net::sckConnected; }));
        EXPECT_EQ(T.State(), net::sckClosing); // the peer ended it
        panel.Command6_Click();
        ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(form.Offline) != 0; }));
        EXPECT_TRUE(IsWindowVisible(form.Online));
        EXPECT_EQ(form.seen(), "Offline/white");
        EXPECT_EQ(T.State(), net::sckError); // refused
    }
}

// No socket to be had (the socket library given up by every holder): the check shows Offline at
// once, and nothing is thrown.
TEST_F(WinsockStatusTest, AProbeSocketThatCannotBeMadeShowsOffline)
{
    start();
    ASSERT_TRUE(pumpUntil([&] { return state() == net::sckError; }));
    int released = 0;
    while (WSACleanup() == 0)
        ++released;
    EXPECT_NO_THROW(check());
    const int stateAfter = state();
    const bool offline = visible(form.Offline);
    WSADATA reply;
    for (int i = 0; i < released; ++i)
        WSAStartup(MAKEWORD(2, 2), &reply);
    EXPECT_GE(released, 1);
    EXPECT_EQ(stateAfter, net::sckError);
    EXPECT_TRUE(offline);
}

TEST(WinsockSocketTest, HostNamesAreLookedUpInTheBackground)
{
    WinListener server("127.0.0.1");
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    net::WinsockSocket T;
    T.RemoteHost = "localhost";
    T.RemotePort = 80;
    T.Connect();
    EXPECT_EQ(T.State(), net::sckResolvingHost);
    ASSERT_TRUE(pumpUntil([&] { return T.State() == net::sckConnected; }));
    EXPECT_THROW(T.Connect(), std::logic_error); // only a closed socket connects
    T.Close();
    EXPECT_EQ(T.State(), net::sckClosed);
    T.RemoteHost = "127.0.0.1";
    T.Connect();
    EXPECT_TRUE(pumpUntil([&] { return T.State() == net::sckConnected; }));
}

TEST(WinsockSocketTest, HostsThatAreNoAddressEndInError)
{
    for (const char *host : {"", "no-such-host.invalid"}) {
        SCOPED_TRACE(host);
        net::WinsockSocket T;
        T.RemoteHost = host;
        T.RemotePort = 80;
        T.Connect();
        EXPECT_TRUE(pumpUntil([&] { return T.State() == net::sckError; }));
    }
}

TEST(WinsockStatusLookupTest, EmptyLookupLeavesTheBoxEmptyAndChecksShowOffline)
{
    PanelWindow form;
    net::WinsockSocket T;
    net::Win32StatusPanel panel(form.controls(), &T, "no-such-host.invalid");
    panel.StartStatusProbe();
    panel.FillServerAddressBox();
    EXPECT_EQ(form.text(), "");
    EXPECT_EQ(T.RemoteHost, "");
    EXPECT_EQ(T.RemotePort, 80);
    EXPECT_TRUE(pumpUntil([&] { return T.State() == net::sckError; }));
    panel.Command6_Click(); // an empty host fails at once
    // The window is not shown here: the pictures' own visibility is read.
    auto shown = [](HWND picture) {
        return (GetWindowLongA(picture, GWL_STYLE) & WS_VISIBLE) != 0;
    };
    EXPECT_TRUE(shown(form.Offline));
    EXPECT_FALSE(shown(form.Online));
    EXPECT_FALSE(shown(form.Image1));
}

// The probe holds the socket library: the address box's look-up, which starts and cleans it up,
// does not take the connection with it.
TEST_F(WinsockStatusTest, AddressLookUpAfterTheProbeKeepsItConnected)
{
    WinListener server(build::ServerAddress);
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    EXPECT_EQ(net::GetIP(build::ServerAddress), build::ServerAddress);
    ASSERT_TRUE(pumpUntil([&] { return state() == net::sckConnected; }));
    EXPECT_EQ(net::GetIP("localhost"), "127.0.0.1");
    // A look-up that disturbed the probe would show in its state soon after; nothing tells
    // that it will not, so the socket's messages are handled for a while.
    pumpFor(100);
    EXPECT_EQ(state(), net::sckConnected);
}

} // namespace
