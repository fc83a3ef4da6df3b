// The probe socket's states and moves, shared by the Qt and the Win32 socket.
#include "net/SocketStateMachine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace
{

using net::SocketStateMachine;
using Event = std::function<bool(SocketStateMachine &)>;

// Each event is wrapped as a value so that a table of runs can hold it; the result tells whether
// the machine took the event in its current state.
const Event hostResolved = [](SocketStateMachine &m) { return m.hostResolved(); };
const Event connecting = [](SocketStateMachine &m) { return m.connecting(); };
const Event connected = [](SocketStateMachine &m) { return m.connected(); };
const Event peerClosed = [](SocketStateMachine &m) { return m.peerClosed(); };
const Event failed = [](SocketStateMachine &m) { return m.failed(); };

TEST(SocketStateMachineTest, StatesKeepTheControlsNumbers)
{
    // A row's position is the number its state must have: sckResolvingHost stands fifth and so
    // must be 4. Rows can't be reordered, and the loop's bound of 10 has to match their count.
    const std::pair<int, const char *> numbers[] = {
        {net::sckClosed, "sckClosed"},
        {net::sckOpen, "sckOpen"},
        {net::sckListening, "sckListening"},
        {net::sckConnectionPending, "sckConnectionPending"},
        {net::sckResolvingHost, "sckResolvingHost"},
        {net::sckHostResolved, "sckHostResolved"},
        {net::sckConnecting, "sckConnecting"},
        {net::sckConnected, "sckConnected"},
        {net::sckClosing, "sckClosing"},
        {net::sckError, "sckError"},
    };
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(numbers[i].first, i);
        EXPECT_EQ(net::socketStateName(i), numbers[i].second);
    }
    // One past either end of the table: the name falls back to the number itself.
    EXPECT_EQ(net::socketStateName(10), "state 10");
    EXPECT_EQ(net::socketStateName(-1), "state -1");
}

// From Connect, a run of events, each with whether it applies and the state after it.
struct EventRun {
    const char *what;
    // Picks the state right after connect: sckConnecting for an address, sckResolvingHost for a
    // name, which has to be looked up first.
    bool hostIsAddress;
    // The steps act on one machine in turn. Where the bool is false, the state given is the one
    // before the event, since a refused event must move nothing.
    std::vector<std::tuple<Event, bool, int>> steps;
};

TEST(SocketStateMachineTest, Runs)
{
    // In "name not found", failed takes the machine from sckResolvingHost to sckError, and the
    // three late events then return false and leave it there. In sckClosing a second peerClosed is
    // refused, yet failed still applies.
    const EventRun runs[] = {
        {"address, connected, peer closes",
         true,
         {{connected, true, net::sckConnected}, {peerClosed, true, net::sckClosing}}},
        {"address, refused", true, {{failed, true, net::sckError}}},
        {"name, resolved, connected",
         false,
         {{hostResolved, true, net::sckHostResolved},
          {connecting, true, net::sckConnecting},
          {connected, true, net::sckConnected}}},
        {"name not found, late answers change nothing",
         false,
         {{failed, true, net::sckError},
          {hostResolved, false, net::sckError},
          {connected, false, net::sckError},
          {failed, false, net::sckError}}},
        {"connected only from connecting",
         false,
         {{connected, false, net::sckResolvingHost}, {peerClosed, false, net::sckResolvingHost}}},
        {"reset after the peer closed",
         true,
         {{connected, true, net::sckConnected},
          {peerClosed, true, net::sckClosing},
          {peerClosed, false, net::sckClosing},
          {failed, true, net::sckError}}},
        {"connection reset",
         true,
         {{connected, true, net::sckConnected},
          {failed, true, net::sckError},
          {peerClosed, false, net::sckError}}},
    };
    for (const EventRun &run : runs) {
        SCOPED_TRACE(run.what);
        // A new machine for each run, because connect throws on one that has left sckClosed.
        SocketStateMachine machine;
        EXPECT_EQ(machine.state(), net::sckClosed);
        machine.connect(run.hostIsAddress);
        EXPECT_EQ(machine.state(), run.hostIsAddress ? net::sckConnecting : net::sckResolvingHost);
        for (const auto &[event, applies, after] : run.steps) {
            EXPECT_EQ(event(machine), applies);
            // Compared by name so that a mismatch prints as text such as "sckClosing" instead of a
            // bare number.
            EXPECT_EQ(net::socketStateName(machine.state()), net::socketStateName(after));
        }
    }
}

TEST(SocketStateMachineTest, ConnectOnlyOnAClosedSocket)
{
    SocketStateMachine machine;
    // The refused event must also leave the state alone: a move to sckError here would make the
    // connect below throw.
    EXPECT_FALSE(machine.failed()); // nothing to fail while closed
    machine.connect(true);
    EXPECT_THROW(machine.connect(true), std::logic_error);
    // Moves the machine from sckConnecting to sckError, which still isn't closed, so connect must
    // throw again until close has been called.
    machine.failed();
    EXPECT_THROW(machine.connect(true), std::logic_error);
    machine.close();
    EXPECT_EQ(machine.state(), net::sckClosed);
    machine.connect(false);
    EXPECT_EQ(machine.state(), net::sckResolvingHost);
}

} // namespace
