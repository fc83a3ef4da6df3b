// The floor under the Windows launcher's start-up: the launcher's window with its controls, made
// by the launcher's own builder from the form's table, and nothing of the launcher itself (no
// start-up steps, no status probe, no web panes, no store). Against the bare window it shows what
// the platform's controls cost before the window can show; against it, the launcher shows what
// its own work adds.
#include "app/win32/FormBuilder.h"
#include "platform/visualstyles.h"

namespace
{
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    platform::InitCommonControls();
    win32ui::FormBuilder builder(instance);
    WNDCLASSA type{};
    type.lpfnWndProc = windowProc;
    type.hInstance = instance;
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpszClassName = "FormControlsWindow";
    RegisterClassA(&type);
    constexpr DWORD style =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT frame{0, 0, form1::kClientWidth, form1::kClientHeight};
    AdjustWindowRect(&frame, style, FALSE);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    HWND window = CreateWindowA("FormControlsWindow", form1::kCaption, style,
                                (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                nullptr, nullptr, instance, nullptr);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(builder.font(false)), FALSE);
    builder.createControls(window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
