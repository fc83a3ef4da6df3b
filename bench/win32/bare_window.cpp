// The reference for the Windows launcher's start-up: a bare Win32 window of the launcher's size,
// shown centred, with nothing in it.
#include "ReferenceWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return bench::RunReferenceWindow(instance, "BareReferenceWindow", "bare reference window", 0,
                                     [](HWND) {});
}
