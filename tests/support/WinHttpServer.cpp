/*
 * Serves HTTP on port 80 of a given address and holds every reply back until the test releases it.
 * One thread accepts connections and starts a further thread for each client, which records the
 * request line, waits for the release and then answers. The request list is shared between these
 * threads and the test under a mutex.
 */
#include "WinHttpServer.h"

#include <algorithm>

WinHttpServer::WinHttpServer(const char *host) : host_(host)
{
    WSADATA reply;
    WSAStartup(MAKEWORD(2, 2), &reply);
    // A manual-reset event: once set it stays set, so one release() frees the waiting requests and
    // later ones alike.
    released_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    address.sin_addr.s_addr = inet_addr(host);
    if (bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0) {
        // No thread is started on this path, hence the joinable() test in the destructor.
        error_ = WSAGetLastError();
        return;
    }
    // Polls, since a socket closed under a blocking accept() does not wake it under Wine.
    acceptor_ = std::thread([this] {
        while (!stopping_) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(listener_, &ready);
            timeval wait{0, 50000};
            if (select(0, &ready, nullptr, nullptr, &wait) == 1) {
                SOCKET client = accept(listener_, nullptr, nullptr);
                if (client != INVALID_SOCKET)
                    clients_.emplace_back([this, client] { serve(client); });
            }
        }
    });
}

WinHttpServer::~WinHttpServer()
{
    // Comes first, so that the joins below need not sit out the wait in serve().
    release();
    stopping_ = true;
    if (acceptor_.joinable())
        acceptor_.join();
    closesocket(listener_);
    // The acceptor has ended by now, so clients_ can no longer grow during this loop.
    for (auto &client : clients_)
        client.join();
    CloseHandle(released_);
    WSACleanup();
}

std::string WinHttpServer::whyNot() const
{
    return "cannot listen on port 80 of " + host_ + " (Winsock error " + std::to_string(error_) +
           ")";
}

void WinHttpServer::release()
{
    SetEvent(released_);
}

std::vector<std::string> WinHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool WinHttpServer::asked(const std::string &path) const
{
    auto all = requests();
    // Matches the whole path: "/a" does not match a recorded "GET /a?x=1".
    return std::find(all.begin(), all.end(), "GET " + path) != all.end();
}

void WinHttpServer::serve(SOCKET client)
{
    std::string request;
    char buffer[1024];
    for (int got; request.find("\r\n\r\n") == std::string::npos &&
                  (got = recv(client, buffer, sizeof buffer, 0)) > 0;)
        request.append(buffer, static_cast<std::size_t>(got));
    // "GET /a HTTP/1.1" is kept as "GET /a", the form asked() compares with.
    const std::string line = request.substr(0, request.find(" HTTP/"));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(line);
    }
    // Recorded before this wait, a request is visible to the test while its reply is still held;
    // after 20 seconds the reply goes out even without a release.
    WaitForSingleObject(released_, 20000);
    const std::string body = "<html><body>" + line + "</body></html>";
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ++answered_;
    send(client, reply.data(), static_cast<int>(reply.size()), 0);
    shutdown(client, SD_SEND);
    closesocket(client);
}
