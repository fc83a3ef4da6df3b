/*
 * Keeps one state number and lets events change it only by permitted steps. The plain events go
 * through move, which acts only from the single state each expects, while connect and failed test
 * the state themselves and close sets it unconditionally. A host name thus passes through 4, 5, 6
 * and 7, and a dotted address starts at 6.
 */
#include "SocketStateMachine.h"

#include <stdexcept>

namespace net
{

std::string socketStateName(int state)
{
    static const char *const names[] = {
        "sckClosed",        "sckOpen",         "sckListening",  "sckConnectionPending",
        "sckResolvingHost", "sckHostResolved", "sckConnecting", "sckConnected",
        "sckClosing",       "sckError",
    };
    // The number is the index, so the names have to stay in the enum's order.
    if (state >= sckClosed && state <= sckError)
        return names[state];
    return "state " + std::to_string(state);
}

void SocketStateMachine::connect(bool hostIsAddress)
{
    if (state_ != sckClosed)
        throw std::logic_error("Connect: invalid operation in socket state " +
                               socketStateName(state_));
    state_ = hostIsAddress ? sckConnecting : sckResolvingHost;
}

bool SocketStateMachine::hostResolved()
{
    return move(sckResolvingHost, sckHostResolved);
}

bool SocketStateMachine::connecting()
{
    return move(sckHostResolved, sckConnecting);
}

bool SocketStateMachine::connected()
{
    return move(sckConnecting, sckConnected);
}

bool SocketStateMachine::peerClosed()
{
    return move(sckConnected, sckClosing);
}

bool SocketStateMachine::failed()
{
    // The first error stands: a repeated one answers false, as does one on a closed socket.
    if (state_ == sckClosed || state_ == sckError)
        return false;
    state_ = sckError;
    return true;
}

void SocketStateMachine::close()
{
    state_ = sckClosed;
}

bool SocketStateMachine::move(int from, int to)
{
    if (state_ != from)
        return false;
    state_ = to;
    return true;
}

} // namespace net
