#pragma once
// The Windows tests' message loop: windows and sockets of the test's own thread get their
// messages while a test waits for something they do.
#include "platform/win32.h"

#include <functional>

// Runs the thread's message loop until `done` holds or `ms` have passed.
inline bool pumpUntil(const std::function<bool()> &done, DWORD ms = 10000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done())
            return true;
        if (GetTickCount() - start > ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Runs the thread's message loop for `ms`: a pause in which the test's windows and sockets still
// get their messages.
inline void pumpFor(DWORD ms)
{
    pumpUntil([] { return false; }, ms);
}
