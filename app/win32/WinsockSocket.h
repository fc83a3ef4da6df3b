#pragma once
// The status probe's socket of the Win32 window: a TCP client that connects in the background
// through Winsock (platform::TcpClient), whose answers come through the thread's message loop.
// Its states are the shared state machine's numbers (7 is connected).
#include "net/SocketStateMachine.h"
#include "net/StatusCheck.h"
#include "platform/tcpclient.h"

#include <cstdint>

namespace net
{

class WinsockSocket : public StatusProbe
{
public:
    // Where the socket library or the socket's window cannot be set up, every Connect fails:
    // the socket goes to its error state.
    WinsockSocket();

    // A dotted address is connected to straight away; a name is looked up by Winsock in the
    // background; an empty host fails at once (its look-up would give this machine's own name).
    void Connect() override;
    void Close() override;
    int State() const override { return machine_.state(); }
    void startWaitTimer(int milliseconds) override;
    void stopWaitTimer() override;

private:
    void startConnecting(std::uint32_t address);
    void lookedUp(std::optional<std::uint32_t> address);
    void changed();

    SocketStateMachine machine_;
    platform::TcpClient client_; // after the machine: its answers move the machine
};

} // namespace net
