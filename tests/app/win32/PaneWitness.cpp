// Loaded into the launcher by a message hook that a test sets on the launcher's thread: it watches
// the window that a key is first sent to inside a web pane (the page's window) and tells the test
// window "KrlKeyWitness" of each key that reaches that window's own procedure: WM_APP with the
// key's code. A key that the launcher keeps from the page never gets there.
#include <windows.h>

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

LRESULT CALLBACK witnessProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN)
        if (HWND test = FindWindowA("KrlKeyWitness", nullptr))
            PostMessageA(test, WM_APP, wParam, 0);
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    KeyWitnessHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto *message = reinterpret_cast<MSG *>(lParam);
    if (code == HC_ACTION && !watched && message->message == WM_KEYDOWN &&
        insideWebPane(message->hwnd)) {
        watched = message->hwnd;
        previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(watched, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(witnessProc)));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
