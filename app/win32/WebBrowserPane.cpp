#include "WebBrowserPane.h"

#include "extras/Links.h"
#include "platform/systemlibrary_win32.h"

#include <exdisp.h>
#include <ole2.h>

#include <string>

namespace extras
{
namespace
{

using OleInitializeFunction = HRESULT(WINAPI *)(void *);
using AtlAxWinInitFunction = BOOL(WINAPI *)();
using AtlAxGetControlFunction = HRESULT(WINAPI *)(HWND, IUnknown **);
using SysAllocStringFunction = BSTR(WINAPI *)(const OLECHAR *);
using SysFreeStringFunction = void(WINAPI *)(BSTR);

// The web browser control's class, as the control host names it.
constexpr const char *kWebBrowserClassId = "{8856F961-340A-11D0-A96B-00C04FD705A2}";

// What the panes use of the system's COM libraries and control host. They are loaded when the
// first pane starts, after the window shows, not with the program: loading them is part of what
// a player would otherwise wait for before the window appears.
struct ControlHost {
    AtlAxGetControlFunction getControl = nullptr;
    SysAllocStringFunction allocString = nullptr;
    SysFreeStringFunction freeString = nullptr;
};

using platform::libraryEntry;
using platform::loadSystemLibrary;

// The host, loaded once; with no function set where the system has none.
const ControlHost &controlHost()
{
    static const ControlHost host = []() -> ControlHost {
        HMODULE ole = loadSystemLibrary("ole32.dll");
        HMODULE automation = loadSystemLibrary("oleaut32.dll");
        auto oleInitialize = libraryEntry<OleInitializeFunction>(ole, "OleInitialize");
        ControlHost loaded{nullptr,
                           libraryEntry<SysAllocStringFunction>(automation, "SysAllocString"),
                           libraryEntry<SysFreeStringFunction>(automation, "SysFreeString")};
        // The control lives in the window's thread, an apartment of its own.
        if (!oleInitialize || !loaded.allocString || !loaded.freeString ||
            FAILED(oleInitialize(nullptr)))
            return {};
        HMODULE atl = loadSystemLibrary("atl.dll");
        auto init = libraryEntry<AtlAxWinInitFunction>(atl, "AtlAxWinInit");
        loaded.getControl = libraryEntry<AtlAxGetControlFunction>(atl, "AtlAxGetControl");
        if (!init || !loaded.getControl || !init())
            return {};
        return loaded;
    }();
    return host;
}

// The browser control renders a page as its oldest engine would, unless the program that hosts
// it asks for a mode of its own: the emulation value under the user's key, named by the program
// file's name, read when the control is first made in the process. 11001 is the newest engine,
// whatever a page's own document type says.
constexpr DWORD kNewestEngine = 11001;
constexpr const char *kEmulationKey =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

void askForTheNewestEngine()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::string program(path, length);
    const std::string name = program.substr(program.find_last_of("\\/") + 1);
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kEmulationKey, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return; // the pages then show in the control's old mode, and the launcher goes on
    DWORD stored = 0, size = sizeof stored, type = 0;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(&stored),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD || stored != kNewestEngine)
        RegSetValueExA(key, name.c_str(), 0, REG_DWORD,
                       reinterpret_cast<const BYTE *>(&kNewestEngine), sizeof kNewestEngine);
    RegCloseKey(key);
}

} // namespace

void WebBrowserPane::start()
{
    if (host_ || unavailable_)
        return;
    // Before anything of the control is loaded: it reads its modes once in the process.
    static const bool asked = (askForTheNewestEngine(), true);
    (void)asked;
    RECT area;
    GetClientRect(place_, &area);
    if (AtlAxGetControlFunction getControl = controlHost().getControl) {
        host_ = CreateWindowExA(0, "AtlAxWin", kWebBrowserClassId, WS_CHILD | WS_VISIBLE, 0, 0,
                                area.right, area.bottom, place_, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
        IUnknown *control = nullptr;
        if (host_ && SUCCEEDED(getControl(host_, &control)) && control) {
            control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void **>(&browser_));
            control->Release();
        }
    }
    if (!browser_) {
        // No web browser control to be had: the pane stays empty but for a short text, and the
        // launcher goes on without its pages.
        if (host_)
            DestroyWindow(host_);
        host_ = nullptr;
        const std::string text =
            PaneUnavailableText("the system's web browser control is not available");
        unavailable_ = CreateWindowExA(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER,
                                       8, 8, area.right - 16, area.bottom - 16, place_, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
        if (unavailable_)
            SendMessageA(unavailable_, WM_SETFONT,
                         SendMessageA(GetParent(place_), WM_GETFONT, 0, 0), FALSE);
        return;
    }
    // A page's script errors are the site's matter: no box for them over the launcher.
    if (browser_)
        browser_->put_Silent(VARIANT_TRUE);
    if (!url_.empty())
        Navigate(url_);
}

WebBrowserPane::~WebBrowserPane()
{
    if (browser_)
        browser_->Release();
    if (host_)
        DestroyWindow(host_);
    if (unavailable_)
        DestroyWindow(unavailable_);
}

void WebBrowserPane::Navigate(const std::string &url)
{
    url_ = url;
    if (!browser_)
        return;
    const int length = MultiByteToWideChar(CP_ACP, 0, url.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    MultiByteToWideChar(CP_ACP, 0, url.c_str(), -1, wide.data(), length);
    // A browser exists only once the host has loaded.
    const ControlHost &host = controlHost();
    BSTR address = host.allocString(wide.c_str());
    browser_->Navigate(address, nullptr, nullptr, nullptr, nullptr);
    host.freeString(address);
}

bool WebBrowserPane::translateAccelerator(MSG &message) const
{
    if (!browser_)
        return false;
    IOleInPlaceActiveObject *active = nullptr;
    if (FAILED(browser_->QueryInterface(IID_IOleInPlaceActiveObject,
                                        reinterpret_cast<void **>(&active))) ||
        !active)
        return false;
    const bool taken = active->TranslateAccelerator(&message) == S_OK;
    active->Release();
    return taken;
}

void PointWebPanes(WebBrowserPane *Account, WebBrowserPane *ThongBao)
{
    Account->Navigate(NewsPage());
    ThongBao->Navigate(VotePage());
}

} // namespace extras
