#pragma once
// A small HTTP server on port 80 of a loopback address, for the web panes' tests under Wine. It
// records each request line and answers a small page, but only once released (or after 20 s), so
// that a test can tell that the launcher does not wait for its pages.
#include "platform/win32.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class WinHttpServer
{
public:
    explicit WinHttpServer(const char *host);
    ~WinHttpServer();
    WinHttpServer(const WinHttpServer &) = delete;
    WinHttpServer &operator=(const WinHttpServer &) = delete;

    bool ok() const { return error_ == 0; }
    std::string whyNot() const; // for a test that skips

    void release();
    // "GET /center.html", in the order they came.
    std::vector<std::string> requests() const;
    bool asked(const std::string &path) const;
    int answered() const { return answered_; }

private:
    void serve(SOCKET client);

    HANDLE released_;
    SOCKET listener_ = INVALID_SOCKET;
    int error_ = 0;
    std::string host_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> answered_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread acceptor_;
    std::vector<std::thread> clients_;
};
