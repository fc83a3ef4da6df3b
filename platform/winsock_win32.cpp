#include "winsock_win32.h"

#include "systemlibrary_win32.h"

#include <type_traits>

namespace platform
{

const Winsock *winsock()
{
    static const Winsock *const loaded = []() -> const Winsock * {
        static Winsock functions{};
        HMODULE library = loadSystemLibrary("wsock32.dll");
        if (!library)
            return nullptr;
        bool complete = true;
        auto take = [&](auto &function, const char *name) {
            function = libraryEntry<std::remove_reference_t<decltype(function)>>(library, name);
            complete = complete && function;
        };
        take(functions.WSAStartup, "WSAStartup");
        take(functions.WSACleanup, "WSACleanup");
        take(functions.WSAGetLastError, "WSAGetLastError");
        take(functions.gethostbyname, "gethostbyname");
        take(functions.inet_addr, "inet_addr");
        take(functions.htons, "htons");
        take(functions.socket, "socket");
        take(functions.closesocket, "closesocket");
        take(functions.connect, "connect");
        take(functions.WSAAsyncSelect, "WSAAsyncSelect");
        take(functions.WSAAsyncGetHostByName, "WSAAsyncGetHostByName");
        take(functions.WSACancelAsyncRequest, "WSACancelAsyncRequest");
        return complete ? &functions : nullptr;
    }();
    return loaded;
}

} // namespace platform
