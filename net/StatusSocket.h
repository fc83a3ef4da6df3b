#pragma once
// The status probe's socket: a TCP client that connects in the background while the window goes
// on, and tells at any moment whether it is connected. Its states are numbered as the launcher
// reads them: 7 is connected.
#include <QObject>
#include <QString>
#include <QTcpSocket>

namespace net
{

class StatusSocket : public QObject
{
    Q_OBJECT
public:
    enum SocketState {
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

    explicit StatusSocket(QObject *parent = nullptr);

    QString RemoteHost;
    int RemotePort = 0;

    // Starts connecting to RemoteHost:RemotePort and returns at once.
    void Connect();
    int State() const;

private:
    QTcpSocket socket_;
    bool failed_ = false;
};

} // namespace net
