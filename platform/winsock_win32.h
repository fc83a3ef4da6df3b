#pragma once
// The socket library (wsock32), loaded the first time the launcher uses it rather than as an
// import of the program file: loading it and what it imports (ws2_32, iphlpapi, dnsapi, nsi)
// took about 2 ms under Wine on one CPU before the window could show, and the window needs none
// of it to show.
#include "win32.h"

namespace platform
{

struct Winsock {
    decltype(&::WSAStartup) WSAStartup;
    decltype(&::WSACleanup) WSACleanup;
    decltype(&::WSAGetLastError) WSAGetLastError;
    decltype(&::gethostbyname) gethostbyname;
    decltype(&::inet_addr) inet_addr;
    decltype(&::htons) htons;
    decltype(&::socket) socket;
    decltype(&::closesocket) closesocket;
    decltype(&::connect) connect;
    decltype(&::WSAAsyncSelect) WSAAsyncSelect;
    decltype(&::WSAAsyncGetHostByName) WSAAsyncGetHostByName;
    decltype(&::WSACancelAsyncRequest) WSACancelAsyncRequest;
};

// The library's functions, loaded at the first call; null when the library or one of them
// cannot be had, as if no socket could be made.
const Winsock *winsock();

} // namespace platform
