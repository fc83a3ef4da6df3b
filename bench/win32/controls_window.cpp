// The floor under the Windows launcher's start-up: the launcher's window with its controls, made
// by the launcher's own builder from the form's table, and nothing of the launcher itself (no
// start-up steps, no status probe, no web panes, no store). Against the bare window it shows what
// the platform's controls cost before the window can show; against it, the launcher shows what
// its own work adds.
#include "ReferenceWindow.h"
#include "app/win32/FormBuilder.h"
#include "platform/visualstyles.h"

static_assert(form1::kClientWidth == 535 && form1::kClientHeight == 599,
              "the reference windows have the form's client size");

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    platform::InitCommonControls();
    win32ui::FormBuilder builder(instance);
    return bench::RunReferenceWindow(
        instance, "FormControlsWindow", form1::kCaption, WS_CLIPCHILDREN, [&](HWND window) {
            SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(builder.font(false)), FALSE);
            builder.createControls(window);
        });
}
