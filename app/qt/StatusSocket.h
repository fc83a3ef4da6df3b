#pragma once
// The status probe's socket: a TCP client that connects in the background while the window goes
// on, and tells at any moment what state it is in, numbered as the launcher reads it (7 is
// connected). The numbers come from the toolkit-free state machine that the Win32 socket uses too.
//
// It is a non-blocking socket of the system's own, watched by the event loop: Qt's network
// library would bring some ten shared libraries into the program's start (Kerberos, the proxy
// library and more) for one connect.
#include "net/SocketStateMachine.h"
#include "net/StatusCheck.h"

#include <QObject>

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

    // A dotted address is connected to straight away; a name is looked up in a thread of its
    // own, and its answer comes through the event loop. The wait timer is a QTimer.
    void Connect() override;
    void Close() override;
    int State() const override { return machine_.state(); }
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
