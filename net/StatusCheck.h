#pragma once
// What the status panel decides, the same in both windows: the probe started at start-up, the
// address box filled, and "Check Status". A check tells whether the server answers now: a probe
// that has ended, failed or was refused is started again towards the server, and the check shows
// Online once that connection is made, or Offline once it fails or kCheckWaitMilliseconds pass.
// The window never waits: the outcome comes through its event loop. The pictures keep their
// rules: Image1 goes for good with the first outcome, and no status picture once shown is hidden
// again.
#include "SocketStateMachine.h"

#include <functional>
#include <string>

namespace net
{

// The probe's remote port, held as a text and converted when the port is set.
constexpr const char *StatusProbePort = "80";
inline int StatusProbePortNumber()
{
    return std::stoi(StatusProbePort);
}

// How long a check waits for a connection under way before it shows Offline.
constexpr int kCheckWaitMilliseconds = 3000;

// The status probe's socket, as each window has one: a TCP client that connects in the
// background while the window goes on.
class StatusProbe
{
public:
    virtual ~StatusProbe() = default;

    std::string RemoteHost; // a dotted address, or a name that is looked up first
    int RemotePort = 0;

    // Starts connecting to RemoteHost:RemotePort and returns at once. A host that cannot be
    // looked up, and a socket that cannot be made, leave the socket in error; nothing is thrown
    // for them. Throws std::logic_error when the socket is not closed.
    virtual void Connect() = 0;
    // Ends the connection or the look-up under way; the socket is closed and may connect again.
    virtual void Close() = 0;
    // The state, numbered as SocketStateMachine's (7 is connected).
    virtual int State() const = 0;
    // Close, then Connect to host:port.
    void connectTo(const std::string &host, int port);

    // A one-shot timer for whoever waits on the socket: onWaitEnded once the time has passed,
    // unless stopped first.
    virtual void startWaitTimer(int milliseconds) = 0;
    virtual void stopWaitTimer() = 0;

    // Called when the state changes by itself: a look-up answered, a connection made, ended or
    // failed.
    std::function<void()> onStateChanged;
    std::function<void()> onWaitEnded;
};

// A window's status panel: its address box and its three pictures.
class StatusPanelView
{
public:
    virtual ~StatusPanelView() = default;
    virtual void setAddressText(const std::string &text) = 0;
    // Makes Online (or Offline) visible, and Image1 invisible.
    virtual void showOutcome(bool online) = 0;
};

// The probe in a state: connected, under way (a look-up or a handshake), or over (closed, ended
// by the peer, failed).
enum class ProbeStage { Connected, UnderWay, Over };
ProbeStage probeStage(int state);

class StatusDecision
{
public:
    // `serverAddress` is the server this launcher was built for.
    StatusDecision(StatusPanelView &view, StatusProbe &probe, std::string serverAddress);

    // Points the probe at the server's port 80 and starts it, without waiting.
    void StartStatusProbe();
    // Fills the address box from a look-up of its own.
    void FillServerAddressBox();
    // "Check Status".
    void Command6_Click();
    bool waiting() const { return waiting_; }

private:
    void probeChanged();
    void connect();
    void finish(bool online);

    StatusPanelView &view_;
    StatusProbe &probe_;
    std::string serverAddress_;
    bool waiting_ = false;
};

} // namespace net
