#pragma once
// The status probe's socket: a TCP client that connects in the background while the window goes
// on, and tells at any moment what state it is in, numbered as the launcher reads it (7 is
// connected). The numbers come from the toolkit-free state machine that the Win32 socket uses too.
#include "SocketStateMachine.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>

namespace net
{

class StatusSocket : public QObject
{
    Q_OBJECT
public:
    explicit StatusSocket(QObject *parent = nullptr);

    QString RemoteHost;
    int RemotePort = 0;

    // Starts connecting to RemoteHost:RemotePort and returns at once.
    void Connect();
    int State() const { return machine_.state(); }

private:
    QTcpSocket socket_;
    SocketStateMachine machine_;
};

} // namespace net
