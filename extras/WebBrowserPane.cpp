/*
 * Puts the system's web browser control into a window through the ATL control host, which is
 * loaded at run time. start() makes the host window and takes the browser interface from it;
 * Navigate() remembers the URL and passes it on once there is a browser. The two may therefore
 * come in either order, and without a host the pane just stays empty.
 */
#include "WebBrowserPane.h"

#include "Links.h"

#include <exdisp.h>
#include <ole2.h>

#include <string>

namespace extras
{
namespace
{

using AtlAxWinInitFunction = BOOL(WINAPI *)();
using AtlAxGetControlFunction = HRESULT(WINAPI *)(HWND, IUnknown **);

// The web browser control's class, as the control host names it.
constexpr const char *kWebBrowserClassId = "{8856F961-340A-11D0-A96B-00C04FD705A2}";

// The system's control host, loaded once; null where there is none.
AtlAxGetControlFunction controlHost()
{
    // Runs on the first call only, and a null result is kept too, so a failed load is not tried
    // again. OLE is initialised just for the thread that makes that first call.
    static AtlAxGetControlFunction getControl = []() -> AtlAxGetControlFunction {
        // The control lives in the window's thread, an apartment of its own.
        if (FAILED(OleInitialize(nullptr)))
            return nullptr;
        // From the system folder by its full name, never from the client folder.
        char system[MAX_PATH];
        const UINT length = GetSystemDirectoryA(system, MAX_PATH);
        // A return of MAX_PATH or more is the size needed, not a path written.
        if (length == 0 || length >= MAX_PATH)
            return nullptr;
        HMODULE atl = LoadLibraryA((std::string(system, length) + "\\atl.dll").c_str());
        if (!atl)
            return nullptr;
        auto init = reinterpret_cast<AtlAxWinInitFunction>(
            reinterpret_cast<void *>(GetProcAddress(atl, "AtlAxWinInit")));
        auto get = reinterpret_cast<AtlAxGetControlFunction>(
            reinterpret_cast<void *>(GetProcAddress(atl, "AtlAxGetControl")));
        // init registers the "AtlAxWin" class that start() creates its window from, so it must
        // succeed before get is handed out.
        return init && get && init() ? get : nullptr;
    }();
    return getControl;
}

} // namespace

void WebBrowserPane::start()
{
    AtlAxGetControlFunction getControl = controlHost();
    if (host_ || !getControl)
        return;
    RECT area;
    GetClientRect(place_, &area);
    host_ =
        CreateWindowExA(0, "AtlAxWin", kWebBrowserClassId, WS_CHILD | WS_VISIBLE, 0, 0, area.right,
                        area.bottom, place_, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!host_)
        return;
    // Both the control and the interface queried from it are counted references: the first is
    // released here, the second is held until the destructor.
    IUnknown *control = nullptr;
    if (SUCCEEDED(getControl(host_, &control)) && control) {
        control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void **>(&browser_));
        control->Release();
    }
    if (!url_.empty())
        Navigate(url_);
}

WebBrowserPane::~WebBrowserPane()
{
    if (browser_)
        browser_->Release();
    if (host_)
        DestroyWindow(host_);
}

void WebBrowserPane::Navigate(const std::string &url)
{
    url_ = url;
    if (!browser_)
        return;
    // The length counts the terminating null: "abc" gives 4, so the string is sized 3 and the null
    // lands on its own terminator.
    const int length = MultiByteToWideChar(CP_ACP, 0, url.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    MultiByteToWideChar(CP_ACP, 0, url.c_str(), -1, wide.data(), length);
    BSTR address = SysAllocString(wide.c_str());
    browser_->Navigate(address, nullptr, nullptr, nullptr, nullptr);
    SysFreeString(address);
}

void PointWebPanes(WebBrowserPane *Account, WebBrowserPane *ThongBao)
{
    Account->Navigate(NewsPage());
    ThongBao->Navigate(VotePage());
}

} // namespace extras
