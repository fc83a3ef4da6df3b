#include "tcpclient.h"

#include "winsock_win32.h"

#include <cstring>
#include <vector>

namespace platform
{
namespace
{

constexpr UINT kSelectMessage = WM_APP + 1;
constexpr UINT kLookupMessage = WM_APP + 2;
constexpr const char *kWindowClass = "KrlTcpClient";

constexpr UINT_PTR kTimerId = 1;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool registerWindowClass()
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

struct TcpClient::Impl {
    explicit Impl(TcpClient &owner) : client(owner) {}

    TcpClient &client;
    bool setUp = false;
    const Winsock *library = nullptr;
    bool started = false;
    HWND window = nullptr;
    SOCKET socket = INVALID_SOCKET;
    HANDLE lookup = nullptr;
    std::vector<char> hostEntry;

    bool ready();
    void onSelect(SOCKET from, LPARAM lParam);
    void onLookup(HANDLE from, LPARAM lParam);
    void onTimer();
};

// The library and the window come at the first use, not with the client: the window's client
// is made before the window shows, and uses them only once it has.
TcpClient::TcpClient() : impl_(std::make_unique<Impl>(*this)) {}

bool TcpClient::Impl::ready()
{
    if (setUp)
        return window != nullptr;
    setUp = true;
    library = winsock();
    if (!library)
        return false;
    // The address look-ups at start-up start and clean up the socket library around each call,
    // and their last cleanup must not take the connection with it.
    WSADATA reply;
    started = library->WSAStartup(MAKEWORD(2, 2), &reply) == 0;
    if (registerWindowClass())
        window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    if (window)
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return window != nullptr;
}

TcpClient::~TcpClient()
{
    close();
    if (impl_->window)
        DestroyWindow(impl_->window);
    if (impl_->started)
        impl_->library->WSACleanup();
}

bool TcpClient::usable() const
{
    return impl_->ready();
}

std::optional<std::uint32_t> TcpClient::dottedAddress(const std::string &host)
{
    const Winsock *library = winsock();
    if (!library)
        return std::nullopt;
    const unsigned long address = library->inet_addr(host.c_str());
    if (host.empty() || (address == INADDR_NONE && host != "255.255.255.255"))
        return std::nullopt;
    return static_cast<std::uint32_t>(address);
}

void TcpClient::close()
{
    if (impl_->lookup)
        impl_->library->WSACancelAsyncRequest(impl_->lookup);
    impl_->lookup = nullptr;
    if (impl_->socket != INVALID_SOCKET)
        impl_->library->closesocket(impl_->socket);
    impl_->socket = INVALID_SOCKET;
}

TcpClient::Start TcpClient::connectTo(std::uint32_t address, int port)
{
    if (!impl_->ready())
        return Start::Failed;
    const Winsock &library = *impl_->library;
    SOCKET &socket = impl_->socket;
    socket = library.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Also makes the socket non-blocking.
    if (socket == INVALID_SOCKET ||
        library.WSAAsyncSelect(socket, impl_->window, kSelectMessage, FD_CONNECT | FD_CLOSE) != 0) {
        if (socket != INVALID_SOCKET)
            library.closesocket(socket);
        socket = INVALID_SOCKET;
        return Start::Failed;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = library.htons(static_cast<u_short>(port));
    remote.sin_addr.s_addr = address;
    if (library.connect(socket, reinterpret_cast<sockaddr *>(&remote), sizeof remote) == 0)
        return Start::Connected;
    return library.WSAGetLastError() == WSAEWOULDBLOCK ? Start::UnderWay : Start::Failed;
}

bool TcpClient::lookUp(const std::string &host)
{
    if (!impl_->ready())
        return false;
    impl_->hostEntry.assign(MAXGETHOSTSTRUCT, 0);
    impl_->lookup = impl_->library->WSAAsyncGetHostByName(
        impl_->window, kLookupMessage, host.c_str(), impl_->hostEntry.data(),
        static_cast<int>(impl_->hostEntry.size()));
    return impl_->lookup != nullptr;
}

bool TcpClient::startTimer(int milliseconds)
{
    return impl_->ready() &&
           SetTimer(impl_->window, kTimerId, static_cast<UINT>(milliseconds), nullptr) != 0;
}

void TcpClient::stopTimer()
{
    if (impl_->window)
        KillTimer(impl_->window, kTimerId);
}

void TcpClient::Impl::onSelect(SOCKET from, LPARAM lParam)
{
    if (from != socket)
        return;
    const bool ok = WSAGETSELECTERROR(lParam) == 0;
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_CONNECT:
        if (client.onConnected)
            client.onConnected(ok);
        break;
    case FD_CLOSE:
        if (client.onClosed)
            client.onClosed(ok);
        break;
    }
}

void TcpClient::Impl::onLookup(HANDLE from, LPARAM lParam)
{
    if (from != lookup)
        return;
    lookup = nullptr;
    const auto *entry = reinterpret_cast<const hostent *>(hostEntry.data());
    std::optional<std::uint32_t> address;
    if (WSAGETASYNCERROR(lParam) == 0 && entry->h_length >= 4 && entry->h_addr_list &&
        entry->h_addr_list[0]) {
        in_addr found;
        memcpy(&found, entry->h_addr_list[0], sizeof found);
        address = found.s_addr;
    }
    if (client.onLookedUp)
        client.onLookedUp(address);
}

void TcpClient::Impl::onTimer()
{
    client.stopTimer();
    if (client.onTimer)
        client.onTimer();
}

namespace
{

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *self = reinterpret_cast<TcpClient::Impl *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == kSelectMessage) {
        self->onSelect(static_cast<SOCKET>(wParam), lParam);
        return 0;
    }
    if (self && message == kLookupMessage) {
        self->onLookup(reinterpret_cast<HANDLE>(wParam), lParam);
        return 0;
    }
    if (self && message == WM_TIMER && wParam == kTimerId) {
        self->onTimer();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

} // namespace platform
