/*
 * Detects another launcher in the session through a named mutex, created once per process; later
 * calls repeat the first answer.
 */
#include "instance.h"
#include "syserror.h"
#include "win32.h"

namespace platform
{

bool previousInstanceRunning()
{
    static const bool running = [] {
        HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\KestrinRealmLauncher");
        if (!mutex)
            throwSystemError("CreateMutexA", static_cast<int>(GetLastError()));
        // An existing mutex also yields a valid handle, so the last error decides.
        return GetLastError() == ERROR_ALREADY_EXISTS; // the handle stays open until exit
    }();
    return running;
}

} // namespace platform
