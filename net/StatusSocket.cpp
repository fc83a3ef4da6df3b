/*
 * Turns the Qt socket's signals into moves of the state machine, which Connect starts first.
 */
#include "StatusSocket.h"

#include <QHostAddress>

namespace net
{

StatusSocket::StatusSocket(QObject *parent) : QObject(parent), socket_(this)
{
    connect(&socket_, &QTcpSocket::hostFound, this, [this] {
        if (machine_.hostResolved())
            machine_.connecting();
    });
    connect(&socket_, &QTcpSocket::connected, this, [this] { machine_.connected(); });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A peer's close while connected ends in closing (8), not error (9); any other error
        // fails.
        if (error != QAbstractSocket::RemoteHostClosedError || !machine_.peerClosed())
            machine_.failed();
    });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] { machine_.peerClosed(); });
}

void StatusSocket::Connect()
{
    // Throws unless closed, before the socket is touched; a literal address skips resolving.
    machine_.connect(QHostAddress().setAddress(RemoteHost));
    socket_.connectToHost(RemoteHost, quint16(RemotePort));
}

} // namespace net
