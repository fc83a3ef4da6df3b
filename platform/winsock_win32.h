#pragma once
// The socket library (wsock32), loaded the first time the launcher uses it rather than as an
// import of the program file: loading it and what it imports (ws2_32, iphlpapi, dnsapi, nsi)
// took about 2 ms under Wine on one CPU before the window could show, and the window needs none
// of it to show.
#include "win32.h"

namespace platform
{

// What the launcher uses of the library, each function under its own name; the list is written
// once, for the table below and for its loading.
#define KRL_WINSOCK_FUNCTIONS(function)                                                            \
    function(WSAStartup);                                                                          \
    function(WSACleanup);                                                                          \
    function(WSAGetLastError);                                                                     \
    function(gethostbyname);                                                                       \
    function(inet_addr);                                                                           \
    function(htons);                                                                               \
    function(socket);                                                                              \
    function(closesocket);                                                                         \
    function(connect);                                                                             \
    function(WSAAsyncSelect);                                                                      \
    function(WSAAsyncGetHostByName);                                                               \
    function(WSACancelAsyncRequest);

struct Winsock {
#define KRL_WINSOCK_MEMBER(name) decltype(&::name) name
    KRL_WINSOCK_FUNCTIONS(KRL_WINSOCK_MEMBER)
#undef KRL_WINSOCK_MEMBER
};

// The library's functions, loaded at the first call; null when the library or one of them
// cannot be had, as if no socket could be made.
const Winsock *winsock();

} // namespace platform
