// Loaded into the launcher by a message hook that a test sets on the launcher's thread, it tells
// the test window "KrlKeyWitness" what is seen from inside the launcher:
// - the keys that reach the own procedure of the window that a key is first sent to inside a web
//   pane (the page's window): WM_APP with the key's code. A key that the launcher keeps from the
//   page never gets there;
// - asked by the message "KrlPaneWitnessSilent" posted to a pane, the Silent of the pane's web
//   browser control: WM_APP + 1 with 1 (true), 0 (false) or 2 (no control).
// It also changes the system's button face and button text (wParam and lParam of the message
// "KrlWitnessSysColors" posted to a window of the launcher) as the system's colour settings do,
// with SetSysColors, which tells every window: Wine keeps the system's colours per process, so
// they can be changed for the launcher only from inside it.
#include <windows.h>

#include <exdisp.h>

namespace
{

HWND watched = nullptr;
WNDPROC previous = nullptr;

bool insideWebPane(HWND window)
{
    for (HWND up = GetParent(window); up; up = GetParent(up)) {
        char name[64] = {};
        GetClassNameA(up, name, sizeof name);
        if (lstrcmpA(name, "KestrinWebPane") == 0)
            return true;
    }
    return false;
}

void tell(UINT message, WPARAM wParam)
{
    if (HWND test = FindWindowA("KrlKeyWitness", nullptr))
        PostMessageA(test, message, wParam, 0);
}

LRESULT CALLBACK witnessProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN)
        tell(WM_APP, wParam);
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

// The pane's control through the control host's own look-up, as the launcher made it.
WPARAM silentOf(HWND pane)
{
    using GetControl = HRESULT(WINAPI *)(HWND, IUnknown **);
    auto getControl = reinterpret_cast<GetControl>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("atl.dll"), "AtlAxGetControl")));
    HWND host = GetWindow(pane, GW_CHILD);
    IUnknown *control = nullptr;
    if (!getControl || !host || FAILED(getControl(host, &control)) || !control)
        return 2;
    IWebBrowser2 *browser = nullptr;
    control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void **>(&browser));
    control->Release();
    if (!browser)
        return 2;
    VARIANT_BOOL silent = VARIANT_FALSE;
    HRESULT result = browser->get_Silent(&silent);
    browser->Release();
    return FAILED(result) ? 2 : silent == VARIANT_TRUE ? 1 : 0;
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    KeyWitnessHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto *message = reinterpret_cast<MSG *>(lParam);
    static const UINT askSilent = RegisterWindowMessageA("KrlPaneWitnessSilent");
    static const UINT setColours = RegisterWindowMessageA("KrlWitnessSysColors");
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == askSilent)
        tell(WM_APP + 1, silentOf(message->hwnd));
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == setColours) {
        const INT elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
        const COLORREF colours[] = {static_cast<COLORREF>(message->wParam),
                                    static_cast<COLORREF>(message->lParam)};
        SetSysColors(2, elements, colours);
    }
    if (code == HC_ACTION && !watched && message->message == WM_KEYDOWN &&
        insideWebPane(message->hwnd)) {
        watched = message->hwnd;
        previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(watched, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(witnessProc)));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
