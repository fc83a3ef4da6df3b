// The status probe and "Check Status" against real listeners on the server address's port 80.
// All traffic stays on loopback: the launcher is built for a 127.0.0.0/8 address here.
#include "app/qt/StatusPanel.h"
#include "config/BuildOptions.h"
#include "tests/support/WindowFixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

sockaddr_in serverAddress()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    inet_pton(AF_INET, build::ServerAddress, &address.sin_addr);
    return address;
}

bool isLoopback(const sockaddr_in &address)
{
    return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

// A listener on the server address's port 80. With `fullQueue`, its accept queue is filled by
// connections of the test's own, so that a new connection's handshake stays pending. With
// `closeIdleAfterMs`, it accepts by itself and ends each connection that long after it came, as
// a web server ends one that sends no request.
class Listener
{
public:
    explicit Listener(bool fullQueue = false, int closeIdleAfterMs = 0)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = serverAddress();
        if (!isLoopback(address) ||
            bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(fd_, fullQueue ? 0 : 16) != 0) {
            error_ = errno;
            return;
        }
        if (fullQueue) {
            for (int i = 0; i < 3; ++i) {
                int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
                fillers_.push_back(filler);
            }
            // The queue is full once a filler's handshake has completed.
            const auto oneConnected = [&] {
                for (int filler : fillers_) {
                    pollfd watch{filler, POLLOUT, 0};
                    if (poll(&watch, 1, 0) == 1 && (watch.revents & POLLOUT))
                        return true;
                }
                return false;
            };
            for (int waited = 0; !oneConnected() && waited < 15000; waited += 10)
                usleep(10000);
        }
        if (closeIdleAfterMs > 0)
            idleCloser_ = std::thread([this, closeIdleAfterMs] { closeIdle(closeIdleAfterMs); });
    }
    ~Listener()
    {
        stop_ = true;
        if (idleCloser_.joinable())
            idleCloser_.join();
        closeAll(fillers_);
        closeAll(accepted_);
        close(fd_);
    }
    bool ok() const { return error_ == 0; }
    std::string whyNot() const
    {
        return isLoopback(serverAddress())
                   ? std::string("cannot listen on the server address's port 80: ") +
                         std::strerror(error_)
                   : "the launcher is built for a server that is not on loopback";
    }
    // Takes the queued connections off the queue, making room for the pending handshake.
    void acceptAll()
    {
        fcntl(fd_, F_SETFL, O_NONBLOCK);
        for (int fd; (fd = accept(fd_, nullptr, nullptr)) >= 0;)
            accepted_.push_back(fd);
    }
    // Ends every connection accepted so far.
    void closeAccepted() { closeAll(accepted_); }

    int idleClosed() const { return idleClosed_; }

private:
    void closeIdle(int afterMs)
    {
        using Clock = std::chrono::steady_clock;
        std::vector<std::pair<int, Clock::time_point>> open;
        while (!stop_) {
            pollfd waiting{fd_, POLLIN, 0};
            if (poll(&waiting, 1, 20) == 1)
                open.emplace_back(accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC), Clock::now());
            for (auto it = open.begin(); it != open.end();) {
                if (Clock::now() - it->second < std::chrono::milliseconds(afterMs)) {
                    ++it;
                    continue;
                }
                close(it->first);
                ++idleClosed_;
                it = open.erase(it);
            }
        }
        for (auto &[fd, since] : open)
            close(fd);
    }
    static void closeAll(std::vector<int> &fds)
    {
        for (int fd : fds)
            close(fd);
        fds.clear();
    }
    int fd_ = -1;
    int error_ = 0;
    std::vector<int> fillers_, accepted_;
    std::thread idleCloser_;
    std::atomic<bool> stop_{false};
    std::atomic<int> idleClosed_{0};
};

class StatusPanelTest : public WindowFixture
{
protected:
    void start()
    {
        QElapsedTimer clock;
        clock.start();
        WindowFixture::start();
        loadAndShowMs = clock.elapsed();
    }
    int state() { return control<net::StatusSocket>("T")->State(); }
    void check() { click("Command6"); }
    bool visible(const char *picture) { return control<QLabel>(picture)->isVisible(); }
    // Which of the status pictures the player sees where they lie on each other.
    QString seen()
    {
        QWidget *top = control<QLabel>("Image1")->parentWidget()->childAt(
            control<QLabel>("Online")->geometry().center());
        return top ? top->objectName() : QString();
    }

    qint64 loadAndShowMs = 0;
};

TEST_F(StatusPanelTest, ConnectedProbeShowsOnlineAtEveryCheck)
{
    Listener server;
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    ASSERT_TRUE(waitFor([&] { return state() == net::sckConnected; }));
    for (int i = 0; i < 3; ++i) {
        check();
        EXPECT_TRUE(visible("Online"));
        EXPECT_FALSE(visible("Offline"));
        EXPECT_FALSE(visible("Image1"));
    }
    EXPECT_EQ(control<QLineEdit>("Text1")->text().toStdString(), build::ServerAddress);
}

// A server that starts after the launcher: the check after a refused probe connects anew.
TEST_F(StatusPanelTest, AServerThatStartsAfterTheLauncherIsSeenAtTheNextCheck)
{
    sockaddr_in address = serverAddress();
    ASSERT_TRUE(isLoopback(address));
    start();
    ASSERT_TRUE(waitFor([&] { return state() == net::sckError; }));
    check();
    ASSERT_TRUE(waitFor([&] { return visible("Offline"); })); // refused anew
    EXPECT_FALSE(visible("Online"));
    EXPECT_FALSE(visible("Image1"));

    Listener server;
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    check();
    ASSERT_TRUE(waitFor([&] { return visible("Online"); }));
    EXPECT_TRUE(visible("Offline")); // never hidden again
    EXPECT_EQ(seen().toStdString(), "Online");
    EXPECT_EQ(state(), net::sckConnected);
}

// A web server ends a connection that sends no request (here after 2 s): a check after that
// connects anew and finds the server up.
TEST_F(StatusPanelTest, AConnectionTheServerClosedWhenIdleIsMadeAgainAtTheCheck)
{
    Listener server(false, 2000);
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    ASSERT_TRUE(waitFor([&] { return state() == net::sckConnected; }));
    ASSERT_TRUE(waitFor([&] { return state() == net::sckClosing; }, 10000));
    for (int round = 0; round < 2; ++round) {
        check();
        ASSERT_TRUE(waitFor([&] { return visible("Online"); }));
        EXPECT_FALSE(visible("Offline"));
        ASSERT_TRUE(waitFor([&] { return state() == net::sckClosing; }, 10000));
    }
    EXPECT_GE(server.idleClosed(), 3);
}

// A server that stops: its connection ends, and the check after that finds it gone. The last
// check's picture is the one seen.
TEST_F(StatusPanelTest, AServerThatStopsShowsOfflineAtTheNextCheck)
{
    auto server = std::make_unique<Listener>();
    if (!server->ok())
        GTEST_SKIP() << server->whyNot();
    start();
    ASSERT_TRUE(waitFor([&] { return state() == net::sckConnected; }));
    check();
    EXPECT_TRUE(visible("Online"));
    server->acceptAll();
    server.reset(); // the listener and its connections go
    ASSERT_TRUE(waitFor([&] { return state() == net::sckClosing; }));
    check();
    ASSERT_TRUE(waitFor([&] { return visible("Offline"); }));
    EXPECT_TRUE(visible("Online"));
    EXPECT_EQ(seen().toStdString(), "Offline");
    EXPECT_EQ(state(), net::sckError); // refused
}

// A handshake that does not complete: the check returns at once and shows nothing yet, then
// Offline once 3 s have passed; once the handshake completes, a check shows Online.
TEST_F(StatusPanelTest, PendingHandshakeShowsOfflineAfterTheWaitAndTheWindowDoesNotWait)
{
    Listener server(true);
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    EXPECT_LT(loadAndShowMs, 1000);
    // Nothing tells that a handshake will not complete: the probe is given a while to show
    // that it stays pending.
    processEventsFor(300);
    EXPECT_EQ(state(), net::sckConnecting);
    QElapsedTimer clock;
    clock.start();
    check();
    EXPECT_LT(clock.elapsed(), 500); // the click returns without waiting
    EXPECT_TRUE(visible("Image1"));
    EXPECT_FALSE(visible("Offline"));
    ASSERT_TRUE(waitFor([&] { return visible("Offline"); }, 10000));
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_FALSE(visible("Online"));
    EXPECT_FALSE(visible("Image1"));

    ASSERT_TRUE(waitFor(
        [&] {
            server.acceptAll();
            return state() == net::sckConnected;
        },
        20000));
    check();
    EXPECT_TRUE(visible("Offline"));
    EXPECT_TRUE(visible("Online"));
    EXPECT_EQ(seen().toStdString(), "Online");
}

TEST_F(StatusPanelTest, TextTypedIntoTheBoxChangesNeitherProbeNorCheck)
{
    Listener server;
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    ASSERT_TRUE(waitFor([&] { return state() == net::sckConnected; }));
    auto *box = control<QLineEdit>("Text1");
    box->selectAll();
    QTest::keyClicks(box, "127.0.0.99");
    check();
    EXPECT_TRUE(visible("Online"));
    EXPECT_EQ(box->text().toStdString(), "127.0.0.99");
    EXPECT_EQ(state(), net::sckConnected);
}

// No socket to be had (the process's descriptors are used up): the check shows Offline, and the
// launcher goes on.
TEST_F(StatusPanelTest, AProbeSocketThatCannotBeMadeShowsOffline)
{
    Listener server;
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    ASSERT_TRUE(waitFor([&] { return state() == net::sckConnected; }));
    server.acceptAll();
    server.closeAccepted();
    ASSERT_TRUE(waitFor([&] { return state() == net::sckClosing; }));
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    // The lowest descriptor free is the count in use: no new one can be had.
    int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit none = before;
    none.rlim_cur = rlim_t(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    check();
    setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_TRUE(visible("Offline"));
    EXPECT_EQ(state(), net::sckError);
    EXPECT_TRUE(form.isVisible());
}

TEST(StatusPanelLookupTest, EmptyLookupLeavesTheBoxEmptyAndChecksShowOffline)
{
    QLineEdit box("not yet");
    QLabel prompt, offline, online;
    prompt.show();
    net::StatusSocket probe;
    net::StatusPanel panel({&box, &prompt, &offline, &online}, &probe, "no-such-host.invalid",
                           nullptr);
    panel.StartStatusProbe();
    panel.FillServerAddressBox();
    EXPECT_EQ(box.text().toStdString(), "");
    EXPECT_EQ(probe.RemoteHost, "");
    EXPECT_EQ(probe.RemotePort, 80);
    EXPECT_TRUE(waitFor([&] { return probe.State() == net::sckError; }));
    panel.Command6_Click();
    EXPECT_TRUE(waitFor([&] { return !offline.isHidden(); }));
    EXPECT_TRUE(online.isHidden());
    EXPECT_TRUE(prompt.isHidden());
}

// A host given by name: looked up in the background, then connected to; a name that cannot be
// looked up ends in error.
TEST(StatusSocketTest, NamesAreLookedUpInTheBackground)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);

    net::StatusSocket named;
    named.RemoteHost = "localhost";
    named.RemotePort = ntohs(address.sin_port);
    named.Connect();
    EXPECT_EQ(named.State(), net::sckResolvingHost);
    EXPECT_TRUE(waitFor([&] { return named.State() == net::sckConnected; })) << named.State();

    net::StatusSocket nowhere;
    nowhere.RemoteHost = "no-such-host.invalid";
    nowhere.RemotePort = 80;
    nowhere.Connect();
    EXPECT_TRUE(waitFor([&] { return nowhere.State() == net::sckError; })) << nowhere.State();

    close(listener);
}

// The threads of the test's own process.
std::set<std::string> threads()
{
    std::set<std::string> ids;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

// A socket gone before its look-up answers takes no answer, also when a new socket lies where it
// lay: its look-up ends, and what it found reaches no socket.
TEST(StatusSocketTest, ASocketGoneBeforeItsLookUpAnswersTakesNoAnswer)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);

    // One place for both sockets: an answer meant for the first one would reach the second.
    alignas(net::StatusSocket) unsigned char place[sizeof(net::StatusSocket)];
    const std::set<std::string> before = threads();
    auto *gone = new (place) net::StatusSocket;
    gone->RemoteHost = "localhost";
    gone->RemotePort = ntohs(address.sin_port);
    gone->Connect();
    std::set<std::string> lookups;
    for (const std::string &id : threads())
        if (!before.count(id))
            lookups.insert(id);
    gone->~StatusSocket();
    // The look-up has answered once its thread has ended; no event is handled meanwhile, so
    // whatever it handed the event loop is still waiting there.
    const auto lookupRuns = [&] {
        std::set<std::string> now = threads();
        return std::any_of(lookups.begin(), lookups.end(),
                           [&](const std::string &id) { return now.count(id) > 0; });
    };
    for (int waited = 0; lookupRuns() && waited < 15000; waited += 10)
        usleep(10000);
    ASSERT_FALSE(lookupRuns()) << "the look-up did not end";

    // The second socket looks up a name that cannot be found: while it waits for that, an
    // answer for "localhost" would make it connect to the listener.
    auto *later = new (place) net::StatusSocket;
    later->RemoteHost = "no-such-host.invalid";
    later->RemotePort = ntohs(address.sin_port);
    later->Connect();
    EXPECT_TRUE(waitFor([&] { return later->State() == net::sckError; })) << later->State();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(later->State(), net::sckError);
    const int connection = accept(listener, nullptr, nullptr);
    EXPECT_LT(connection, 0) << "a connection came to the listener";
    if (connection >= 0)
        close(connection);
    later->~StatusSocket();
    close(listener);
}

} // namespace
