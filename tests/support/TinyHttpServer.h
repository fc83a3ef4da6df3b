#pragma once
// A small HTTP server on a loopback address, serving fixed pages, for the browser panes.
#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTcpServer>

class TinyHttpServer : public QTcpServer
{
public:
    explicit TinyHttpServer(QMap<QString, QByteArray> pages) : pages_(std::move(pages)) {}
    QStringList requests; // the paths asked for, in order

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QMap<QString, QByteArray> pages_;
};
