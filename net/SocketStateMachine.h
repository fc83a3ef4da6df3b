#pragma once
// The states of the status probe's socket, numbered as the launcher reads them (7 is
// connected), and the moves between them. Both windows' sockets keep their state here, so that
// the Qt socket and the Winsock one report the same numbers for the same events.
#include <string>

namespace net
{

enum SocketState : int {
    sckClosed = 0,
    sckOpen = 1,
    sckListening = 2,
    sckConnectionPending = 3,
    sckResolvingHost = 4,
    sckHostResolved = 5,
    sckConnecting = 6,
    sckConnected = 7,
    sckClosing = 8,
    sckError = 9,
};

// "sckConnected" for 7; "state N" for a number that is no state.
std::string socketStateName(int state);

// A TCP client's life: Connect, the host look-up when the remote host is a name, the connect
// outcome, the peer closing, errors. Each event answers whether it applied in the current state;
// an event that does not apply changes nothing (a late look-up answer after a failure, say).
class SocketStateMachine
{
public:
    int state() const { return state_; }

    // Connect: a closed socket starts resolving the host, or connecting straight away when the
    // host is a dotted address. Throws std::logic_error in any other state, as the control
    // refuses a Connect that is not made on a closed socket.
    void connect(bool hostIsAddress);
    bool hostResolved(); // resolving host -> host resolved
    bool connecting();   // host resolved -> connecting
    bool connected();    // connecting -> connected
    bool peerClosed();   // connected -> closing: the peer ended the connection
    bool failed();       // any open state -> error: no such host, refused, unreachable, reset
    void close();        // any state -> closed

private:
    bool move(int from, int to);
    int state_ = sckClosed;
};

} // namespace net
