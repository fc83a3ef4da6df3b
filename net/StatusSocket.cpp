#include "StatusSocket.h"

namespace net
{

StatusSocket::StatusSocket(QObject *parent) : QObject(parent), socket_(this)
{
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] { failed_ = true; });
}

void StatusSocket::Connect()
{
    failed_ = false;
    socket_.connectToHost(RemoteHost, quint16(RemotePort));
}

int StatusSocket::State() const
{
    switch (socket_.state()) {
    case QAbstractSocket::HostLookupState:
        return sckResolvingHost;
    case QAbstractSocket::ConnectingState:
        return sckConnecting;
    case QAbstractSocket::ConnectedState:
        return sckConnected;
    case QAbstractSocket::ClosingState:
        return sckClosing;
    case QAbstractSocket::BoundState:
        return sckOpen;
    case QAbstractSocket::ListeningState:
        return sckListening;
    case QAbstractSocket::UnconnectedState:
        break;
    }
    return failed_ ? sckError : sckClosed;
}

} // namespace net
