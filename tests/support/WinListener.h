#pragma once
// A Winsock listener on port 80 of a loopback address, for the status probe's tests under Wine.
// With `fullQueue`, its accept queue is filled by connections of the test's own, so that a new
// connection's handshake stays pending until acceptAll() makes room.
#include "platform/win32.h"

#include <string>
#include <utility>
#include <vector>

class WinListener
{
public:
    explicit WinListener(const char *host, bool fullQueue = false);
    ~WinListener();
    WinListener(const WinListener &) = delete;
    WinListener &operator=(const WinListener &) = delete;

    bool ok() const { return error_ == 0; }
    std::string whyNot() const; // for a test that skips

    // Takes the queued connections off the queue.
    void acceptAll();
    // Ends every connection accepted so far.
    void closeAccepted();
    // As a web server ends a connection that sends no request: accepts what is queued, and ends
    // each connection `ms` after it came. Called again and again while a test waits; the number
    // of connections so ended.
    int closeIdleAfter(DWORD ms);

private:
    SOCKET fd_ = INVALID_SOCKET;
    int error_ = 0;
    std::string host_;
    std::vector<SOCKET> fillers_, accepted_;
    std::vector<std::pair<SOCKET, DWORD>> idle_;
    int idleClosed_ = 0;
};
