#include "WinsockSocket.h"

namespace net
{

WinsockSocket::WinsockSocket()
{
    // Without the socket library or the window, connecting fails, as a socket that cannot be
    // made does: a check shows Offline, and the launcher goes on.
    client_.onConnected = [this](bool made) {
        made ? machine_.connected() : machine_.failed();
        changed();
    };
    client_.onClosed = [this](bool byPeer) {
        byPeer ? machine_.peerClosed() : machine_.failed();
        changed();
    };
    client_.onLookedUp = [this](std::optional<std::uint32_t> address) { lookedUp(address); };
    client_.onTimer = [this] {
        if (onWaitEnded)
            onWaitEnded();
    };
}

void WinsockSocket::Close()
{
    client_.close();
    machine_.close();
}

void WinsockSocket::Connect()
{
    const std::optional<std::uint32_t> address = platform::TcpClient::dottedAddress(RemoteHost);
    machine_.connect(address.has_value());
    if (!client_.usable())
        machine_.failed();
    else if (address)
        startConnecting(*address);
    else if (RemoteHost.empty())
        machine_.failed(); // the look-up would give this machine's own name
    else if (!client_.lookUp(RemoteHost))
        machine_.failed();
}

void WinsockSocket::startConnecting(std::uint32_t address)
{
    switch (client_.connectTo(address, RemotePort)) {
    case platform::TcpClient::Start::Failed:
        machine_.failed();
        break;
    case platform::TcpClient::Start::Connected:
        machine_.connected();
        break;
    case platform::TcpClient::Start::UnderWay:
        break;
    }
}

void WinsockSocket::lookedUp(std::optional<std::uint32_t> address)
{
    if (!address) {
        machine_.failed();
    } else {
        machine_.hostResolved();
        machine_.connecting();
        startConnecting(*address);
    }
    changed();
}

void WinsockSocket::startWaitTimer(int milliseconds)
{
    if (!client_.startTimer(milliseconds) && onWaitEnded)
        onWaitEnded(); // no timer to be had: the time is up at once
}

void WinsockSocket::stopWaitTimer()
{
    client_.stopTimer();
}

void WinsockSocket::changed()
{
    if (onStateChanged)
        onStateChanged();
}

} // namespace net
