/*
 * Answers each connection with one page from the fixed map, or an empty 404, then closes it.
 */
#include "TinyHttpServer.h"

#include <QTcpSocket>

void TinyHttpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // The header may arrive in pieces; peek leaves them in the socket, so the next readyRead
        // sees the request from its start.
        QByteArray request = socket->peek(8192);
        if (!request.contains("\r\n\r\n"))
            return;
        socket->readAll();
        // "GET /a HTTP/1.1" gives "/a".
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        requests << path;
        QByteArray body = pages_.value(path);
        QByteArray status = pages_.contains(path) ? "200 OK" : "404 Not Found";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    });
}
