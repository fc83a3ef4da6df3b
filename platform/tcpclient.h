#pragma once
// The status probe's TCP client on Windows: Winsock's asynchronous connect and host look-up,
// whose answers arrive as window messages to a message-only window of the client's own, so the
// window that holds it routes nothing; the thread's message loop is all it needs. On Linux the Qt
// window watches a non-blocking socket with its own event loop (app/qt/StatusSocket) instead.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform
{

class TcpClient
{
public:
    // The client holds the socket library for its whole life. Where the library or the window
    // cannot be set up, it is not usable().
    TcpClient();
    ~TcpClient();
    TcpClient(const TcpClient &) = delete;
    TcpClient &operator=(const TcpClient &) = delete;

    bool usable() const;

    // The IPv4 address of a dotted host ("255.255.255.255" included), in network order; nothing
    // for a name or an empty host.
    static std::optional<std::uint32_t> dottedAddress(const std::string &host);

    enum class Start { Failed, Connected, UnderWay };
    // Starts connecting to the address; an outcome not known at once comes through onConnected.
    Start connectTo(std::uint32_t address, int port);
    // Starts looking the host up; its answer comes through onLookedUp. False when it cannot start.
    bool lookUp(const std::string &host);
    // Ends the look-up and the connection under way; no answer of theirs comes after it.
    void close();

    // A one-shot timer: onTimer once the time has passed, unless stopped first. False when no
    // timer can be had.
    bool startTimer(int milliseconds);
    void stopTimer();

    std::function<void(bool made)> onConnected;                   // the connection made, or failed
    std::function<void(bool byPeer)> onClosed;                    // ended by the peer, or reset
    std::function<void(std::optional<std::uint32_t>)> onLookedUp; // the address, or none found
    std::function<void()> onTimer;

    struct Impl; // the Winsock handles and the window

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
