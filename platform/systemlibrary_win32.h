#pragma once
// System libraries loaded when they are first wanted, not as imports of the program file: each
// import is loaded, with what it imports in turn, before the program's first line runs, and so
// before its window can show.
#include "win32.h"

namespace platform
{

// A library of the system folder, by its full name: never one of the same name in the folder the
// launcher runs in (the game client's). Null when it cannot be loaded.
HMODULE loadSystemLibrary(const char *name);

// A function of a library loaded so; null where the library or the function is missing.
template <typename Function> Function libraryEntry(HMODULE library, const char *name)
{
    return library
               ? reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(library, name)))
               : nullptr;
}

} // namespace platform
