/*
 * Binds a Winsock TCP socket to port 80 of the host given and keeps its connections in three
 * lists: the test's own fillers, those taken by acceptAll(), and those that closeIdleAfter()
 * times. A failed bind or listen leaves the Winsock error in error_, from which whyNot() makes its
 * text. Both accepting methods drain the same queue, so a connection belongs to whichever is
 * called first.
 */
#include "WinListener.h"

namespace
{

sockaddr_in port80Of(const char *host)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    address.sin_addr.s_addr = inet_addr(host);
    return address;
}

void closeAll(std::vector<SOCKET> &fds)
{
    for (SOCKET fd : fds)
        closesocket(fd);
    fds.clear();
}

} // namespace

WinListener::WinListener(const char *host, bool fullQueue) : host_(host)
{
    WSADATA reply;
    WSAStartup(MAKEWORD(2, 2), &reply);
    fd_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = port80Of(host);
    if (bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(fd_, fullQueue ? 0 : 16) != 0) {
        error_ = WSAGetLastError();
        return;
    }
    for (int i = 0; fullQueue && i < 3; ++i) {
        SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long on = 1;
        // Non-blocking, since a connect that finds no room in the queue would otherwise hold up
        // the constructor.
        ioctlsocket(filler, FIONBIO, &on);
        connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers_.push_back(filler);
    }
    if (fullQueue) {
        // The queue is full once a filler's handshake has completed.
        fd_set connected;
        FD_ZERO(&connected);
        for (SOCKET filler : fillers_)
            FD_SET(filler, &connected);
        // Waits at most 15 s for a first filler to become writable; the others may stay pending.
        timeval deadline{15, 0};
        select(0, nullptr, &connected, nullptr, &deadline);
    }
}

WinListener::~WinListener()
{
    for (auto &[fd, since] : idle_)
        closesocket(fd);
    closeAll(fillers_);
    closeAll(accepted_);
    closesocket(fd_);
    WSACleanup();
}

std::string WinListener::whyNot() const
{
    return "cannot listen on port 80 of " + host_ + " (Winsock error " + std::to_string(error_) +
           ")";
}

void WinListener::acceptAll()
{
    u_long on = 1;
    // With the listener non-blocking, accept fails once the queue is empty, which ends the loop.
    ioctlsocket(fd_, FIONBIO, &on);
    for (SOCKET fd; (fd = accept(fd_, nullptr, nullptr)) != INVALID_SOCKET;)
        accepted_.push_back(fd);
}

void WinListener::closeAccepted()
{
    closeAll(accepted_);
}

int WinListener::closeIdleAfter(DWORD ms)
{
    u_long on = 1;
    ioctlsocket(fd_, FIONBIO, &on);
    for (SOCKET fd; (fd = accept(fd_, nullptr, nullptr)) != INVALID_SOCKET;)
        idle_.emplace_back(fd, GetTickCount());
    for (auto it = idle_.begin(); it != idle_.end();) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32.
        if (GetTickCount() - it->second < ms) {
            ++it;
            continue;
        }
        closesocket(it->first);
        ++idleClosed_;
        it = idle_.erase(it);
    }
    return idleClosed_;
}
