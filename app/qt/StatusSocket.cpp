#include "StatusSocket.h"

#include "platform/hostlookup.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace net
{

// The socket a look-up reports to, cleared when the socket goes first.
struct StatusSocket::Lookup {
    std::mutex mutex;
    StatusSocket *socket = nullptr;
};

StatusSocket::StatusSocket(QObject *parent) : QObject(parent), wait_(new QTimer(this))
{
    wait_->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: Offline would then show before the 3 s are up.
    wait_->setTimerType(Qt::PreciseTimer);
    connect(wait_, &QTimer::timeout, this, [this] {
        if (onWaitEnded)
            onWaitEnded();
    });
}

void StatusSocket::startWaitTimer(int milliseconds)
{
    wait_->start(milliseconds);
}

void StatusSocket::stopWaitTimer()
{
    wait_->stop();
}

void StatusSocket::changed()
{
    if (onStateChanged)
        onStateChanged();
}

StatusSocket::~StatusSocket()
{
    if (lookup_) {
        std::lock_guard<std::mutex> hold(lookup_->mutex);
        lookup_->socket = nullptr;
    }
    closeSocket();
}

void StatusSocket::Connect()
{
    in_addr address{};
    const bool isAddress = inet_pton(AF_INET, RemoteHost.c_str(), &address) == 1;
    machine_.connect(isAddress);
    if (isAddress) {
        startConnecting(address);
        return;
    }
    // The look-up blocks; its answer comes back through the event loop, to a socket that still
    // exists then and still waits for this look-up (not closed and connecting anew since).
    lookup_ = std::make_shared<Lookup>();
    lookup_->socket = this;
    std::thread([lookup = lookup_, name = RemoteHost] {
        const std::optional<platform::HostEntry> entry = platform::lookupHost(name);
        in_addr found{};
        const bool ok = entry && entry->h_length == 4 && !entry->h_addr_list.empty();
        if (ok)
            std::memcpy(&found, entry->h_addr_list.front().data(), 4);
        std::lock_guard<std::mutex> hold(lookup->mutex);
        if (StatusSocket *socket = lookup->socket)
            QMetaObject::invokeMethod(
                socket,
                [socket, lookup, ok, found] {
                    if (socket->lookup_ == lookup)
                        socket->lookedUp(ok, found);
                },
                Qt::QueuedConnection);
    }).detach();
}

void StatusSocket::Close()
{
    if (lookup_) {
        std::lock_guard<std::mutex> hold(lookup_->mutex);
        lookup_->socket = nullptr;
    }
    lookup_.reset();
    closeSocket();
    machine_.close();
}

void StatusSocket::lookedUp(bool found, in_addr address)
{
    lookup_.reset();
    if (!found) {
        fail();
        changed();
        return;
    }
    if (machine_.hostResolved() && machine_.connecting())
        startConnecting(address);
    changed();
}

void StatusSocket::startConnecting(in_addr address)
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        fail();
        return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(RemotePort));
    to.sin_addr = address;
    if (::connect(fd_, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) {
        connectDone();
    } else if (errno == EINPROGRESS) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            connectDone();
            changed();
        });
    } else {
        fail();
    }
}

void StatusSocket::connectDone()
{
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        fail();
        return;
    }
    machine_.connected();
    // From now on only the peer's end of the connection matters.
    delete notifier_;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readable(); });
}

void StatusSocket::readable()
{
    char data[4096];
    const ssize_t got = recv(fd_, data, sizeof data, 0);
    if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR)))
        return; // what the server sends is not read
    // The peer ended the connection (a reset counts as that too); anything else is an error.
    if (got == 0 || errno == ECONNRESET) {
        if (!machine_.peerClosed())
            machine_.failed();
    } else {
        machine_.failed();
    }
    closeSocket();
    changed();
}

void StatusSocket::fail()
{
    machine_.failed();
    closeSocket();
}

void StatusSocket::closeSocket()
{
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace net
