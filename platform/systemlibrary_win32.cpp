#include "systemlibrary_win32.h"

#include <string>

namespace platform
{

HMODULE loadSystemLibrary(const char *name)
{
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    return LoadLibraryA((std::string(system, length) + "\\" + name).c_str());
}

} // namespace platform
