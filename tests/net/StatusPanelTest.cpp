// The status probe and "Check Status" against real listeners on the server address's port 80.
// All traffic stays on loopback: the launcher is built for a 127.0.0.0/8 address here.
#include "net/StatusPanel.h"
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
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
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
// connections of the test's own, so that a new connection's handshake stays pending.
class Listener
{
public:
    explicit Listener(bool fullQueue = false)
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
    }
    ~Listener()
    {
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

private:
    static void closeAll(std::vector<int> &fds)
    {
        for (int fd : fds)
            close(fd);
        fds.clear();
    }
    int fd_ = -1;
    int error_ = 0;
    std::vector<int> fillers_, accepted_;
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

TEST_F(StatusPanelTest, RefusedProbeShowsOffline)
{
    sockaddr_in address = serverAddress();
    ASSERT_TRUE(isLoopback(address));
    start();
    ASSERT_TRUE(waitFor([&] { return state() == net::sckError; }));
    check();
    EXPECT_TRUE(visible("Offline"));
    EXPECT_FALSE(visible("Online"));
    EXPECT_FALSE(visible("Image1"));
}

TEST_F(StatusPanelTest, PendingHandshakeShowsOfflineAndTheWindowDoesNotWait)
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
    check();
    EXPECT_TRUE(visible("Offline"));
    EXPECT_FALSE(visible("Online"));

    // The handshake completes: a later check finds the probe connected, and both status
    // pictures are visible, Online on top.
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

TEST_F(StatusPanelTest, ConnectionTheServerEndsShowsOfflineAtTheNextCheck)
{
    Listener server;
    if (!server.ok())
        GTEST_SKIP() << server.whyNot();
    start();
    ASSERT_TRUE(waitFor([&] { return state() == net::sckConnected; }));
    check();
    EXPECT_TRUE(visible("Online"));
    server.acceptAll();
    server.closeAccepted();
    ASSERT_TRUE(waitFor([&] { return state() != net::sckConnected; }));
    EXPECT_EQ(state(), net::sckClosing); // the peer ended it
    check();
    EXPECT_TRUE(visible("Offline"));
    EXPECT_EQ(seen().toStdString(), "Online"); // still lying above Offline
    // The probe is never restarted: the server being back changes nothing.
    Listener again;
    // A probe that would start again would connect at once on loopback; nothing else can show
    // that it does not, so it is given a while.
    processEventsFor(300);
    EXPECT_NE(state(), net::sckConnected);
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
    EXPECT_EQ(probe.RemoteHost.toStdString(), "");
    EXPECT_EQ(probe.RemotePort, 80);
    EXPECT_TRUE(waitFor([&] { return probe.State() == net::sckError; }));
    panel.Command6_Click();
    EXPECT_FALSE(offline.isHidden());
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
