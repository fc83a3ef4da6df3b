#pragma once
// The status probe's socket: a TCP client that connects in the background while the window goes
// on, and tells at any moment what state it is in, numbered as the launcher reads it (7 is
// connected). The numbers come from the toolkit-free state machine that the Win32 socket uses too.
//
// It is a non-blocking socket of the system's own, watched by the event loop: Qt's network
// library would bring some ten shared libraries into the program's start (Kerberos, the proxy
// library and more) for one connect.
#include "SocketStateMachine.h"
#include "StatusCheck.h"

#include <QObject>
#include <QString>

#include <memory>
#include <netinet/in.h>

class QSocketNotifier;
class QTimer;

namespace net
{

class StatusSocket : public QObject, public StatusProbe
{
    Q_OBJECT
public:
    explicit StatusSocket(QObject *parent = nullptr);
    ~StatusSocket() override;

    QString RemoteHost;
    int RemotePort = 0;

    // Starts connecting to RemoteHost:RemotePort and returns at once: a dotted address is
    // connected to straight away, a name is first looked up in the background; a host that
    // cannot be looked up, or a socket that cannot be made, leaves the socket in error. Throws
    // std::logic_error when the socket is not closed.
    void Connect();
    // Ends the connection or the look-up under way; the socket is closed and may connect again.
    void Close();
    int State() const { return machine_.state(); }

    // The probe as the status panel's decision drives it.
    int probeState() const override { return State(); }
    void connectTo(const std::string &host, int port) override;
    void startWaitTimer(int milliseconds) override;
    void stopWaitTimer() override;

    struct Lookup; // a host look-up under way, which may outlive the socket

private:
    void lookedUp(bool found, in_addr address);
    void startConnecting(in_addr address);
    void connectDone();
    void readable();
    void fail();
    void closeSocket();
    void changed();

    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    std::shared_ptr<Lookup> lookup_;
    QTimer *wait_ = nullptr;
    SocketStateMachine machine_;
};

} // namespace net
