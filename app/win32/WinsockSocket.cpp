#include "WinsockSocket.h"

namespace net
{
namespace
{

constexpr UINT kSelectMessage = WM_APP + 1;
constexpr UINT kLookupMessage = WM_APP + 2;
constexpr const char *kWindowClass = "KrlWinsockSocket";

constexpr UINT_PTR kTimerId = 1;

bool registerWindowClass(WNDPROC windowProc)
{
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    registered = RegisterClassExA(&windowClass) != 0;
    return registered;
}

} // namespace

WinsockSocket::WinsockSocket()
{
    // The socket holds the socket library for its whole life: the address look-ups at start-up
    // start and clean it up around each call, and their last cleanup must not take the
    // connection with it. Without the library or the window, connecting fails, as a socket
    // that cannot be made does: a check shows Offline, and the launcher goes on.
    WSADATA reply;
    started_ = WSAStartup(MAKEWORD(2, 2), &reply) == 0;
    if (registerWindowClass(windowProc))
        window_ = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window_)
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WinsockSocket::~WinsockSocket()
{
    Close();
    if (window_)
        DestroyWindow(window_);
    if (started_)
        WSACleanup();
}

void WinsockSocket::Close()
{
    if (lookup_)
        WSACancelAsyncRequest(lookup_);
    lookup_ = nullptr;
    if (socket_ != INVALID_SOCKET)
        closesocket(socket_);
    socket_ = INVALID_SOCKET;
    machine_.close();
}

void WinsockSocket::Connect()
{
    in_addr address{};
    address.s_addr = inet_addr(RemoteHost.c_str());
    const bool isAddress =
        !RemoteHost.empty() && (address.s_addr != INADDR_NONE || RemoteHost == "255.255.255.255");
    machine_.connect(isAddress);
    if (!window_) {
        machine_.failed();
    } else if (isAddress) {
        startConnecting(address);
    } else if (RemoteHost.empty()) {
        machine_.failed(); // the look-up would give this machine's own name
    } else {
        hostEntry_.assign(MAXGETHOSTSTRUCT, 0);
        lookup_ = WSAAsyncGetHostByName(window_, kLookupMessage, RemoteHost.c_str(),
                                        hostEntry_.data(), static_cast<int>(hostEntry_.size()));
        if (!lookup_)
            machine_.failed();
    }
}

void WinsockSocket::startConnecting(in_addr address)
{
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Also makes the socket non-blocking.
    if (socket_ == INVALID_SOCKET ||
        WSAAsyncSelect(socket_, window_, kSelectMessage, FD_CONNECT | FD_CLOSE) != 0) {
        if (socket_ != INVALID_SOCKET)
            closesocket(socket_);
        socket_ = INVALID_SOCKET;
        machine_.failed();
        return;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<u_short>(RemotePort));
    remote.sin_addr = address;
    if (connect(socket_, reinterpret_cast<sockaddr *>(&remote), sizeof remote) == 0)
        machine_.connected();
    else if (WSAGetLastError() != WSAEWOULDBLOCK)
        machine_.failed();
}

void WinsockSocket::startWaitTimer(int milliseconds)
{
    if (!window_ || !SetTimer(window_, kTimerId, static_cast<UINT>(milliseconds), nullptr)) {
        if (onWaitEnded)
            onWaitEnded(); // no timer to be had: the time is up at once
    }
}

void WinsockSocket::stopWaitTimer()
{
    if (window_)
        KillTimer(window_, kTimerId);
}

void WinsockSocket::changed()
{
    if (onStateChanged)
        onStateChanged();
}

void WinsockSocket::onSelect(SOCKET socket, LPARAM lParam)
{
    if (socket != socket_)
        return;
    const bool ok = WSAGETSELECTERROR(lParam) == 0;
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_CONNECT:
        ok ? machine_.connected() : machine_.failed();
        break;
    case FD_CLOSE:
        ok ? machine_.peerClosed() : machine_.failed();
        break;
    }
    changed();
}

void WinsockSocket::onLookup(HANDLE lookup, LPARAM lParam)
{
    if (lookup != lookup_)
        return;
    lookup_ = nullptr;
    const auto *entry = reinterpret_cast<const hostent *>(hostEntry_.data());
    if (WSAGETASYNCERROR(lParam) != 0 || entry->h_length < 4 || !entry->h_addr_list ||
        !entry->h_addr_list[0]) {
        machine_.failed();
        changed();
        return;
    }
    machine_.hostResolved();
    machine_.connecting();
    in_addr address;
    memcpy(&address, entry->h_addr_list[0], sizeof address);
    startConnecting(address);
    changed();
}

LRESULT CALLBACK WinsockSocket::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *self = reinterpret_cast<WinsockSocket *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == kSelectMessage) {
        self->onSelect(static_cast<SOCKET>(wParam), lParam);
        return 0;
    }
    if (self && message == kLookupMessage) {
        self->onLookup(reinterpret_cast<HANDLE>(wParam), lParam);
        return 0;
    }
    if (self && message == WM_TIMER && wParam == kTimerId) {
        self->stopWaitTimer();
        if (self->onWaitEnded)
            self->onWaitEnded();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace net
