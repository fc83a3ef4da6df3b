#pragma once
// The status probe's socket on Windows: a TCP client that connects in the background through
// Winsock's asynchronous select. Its outcome arrives as a window message to a message-only window
// of the socket's own, so the window that holds it routes nothing; the thread's message loop is
// all it needs. Its states are the shared state machine's numbers (7 is connected).
#include "net/SocketStateMachine.h"
#include "net/StatusCheck.h"
#include "platform/win32.h"

#include <string>
#include <vector>

namespace net
{

class WinsockSocket : public StatusProbe
{
public:
    // Where the socket library or the socket's window cannot be set up, every Connect fails:
    // the socket goes to its error state.
    WinsockSocket();
    ~WinsockSocket();
    WinsockSocket(const WinsockSocket &) = delete;
    WinsockSocket &operator=(const WinsockSocket &) = delete;

    // A dotted address is connected to straight away; a name is looked up by Winsock in the
    // background; an empty host fails at once (its look-up would give this machine's own name).
    // The wait timer is one on the socket's window.
    void Connect() override;
    void Close() override;
    int State() const override { return machine_.state(); }
    void startWaitTimer(int milliseconds) override;
    void stopWaitTimer() override;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void startConnecting(in_addr address);
    void changed();
    void onSelect(SOCKET socket, LPARAM lParam);
    void onLookup(HANDLE lookup, LPARAM lParam);

    bool started_ = false;
    HWND window_ = nullptr;
    SOCKET socket_ = INVALID_SOCKET;
    HANDLE lookup_ = nullptr;
    std::vector<char> hostEntry_;
    SocketStateMachine machine_;
};

} // namespace net
