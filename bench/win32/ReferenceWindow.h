#pragma once
// The reference programs' one window: of the launcher's client size, shown centred, closed by its
// close box. What a reference puts into it is all that sets one reference apart from another.
#include "platform/win32.h"

namespace bench
{

inline LRESULT CALLBACK referenceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Makes the window, lets fill() put its contents in before it shows, shows it and runs its
// message loop until it is closed.
template <typename Fill>
int RunReferenceWindow(HINSTANCE instance, const char *windowClass, const char *caption,
                       DWORD extraStyle, Fill fill)
{
    WNDCLASSA type{};
    type.lpfnWndProc = referenceWindowProc;
    type.hInstance = instance;
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpszClassName = windowClass;
    RegisterClassA(&type);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | extraStyle;
    RECT frame{0, 0, 535, 599};
    AdjustWindowRect(&frame, style, FALSE);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    HWND window =
        CreateWindowA(windowClass, caption, style, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                      (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, nullptr,
                      instance, nullptr);
    fill(window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

} // namespace bench
