#pragma once
// The Wine bridge's new files: made, never opened, so that nothing at their name is followed.
#include "platform/win32.h"

#include <string>

namespace winebridge
{

// A function of `library`, which is loaded only now: each library that the bridge links is
// loaded at its every start. Null, GetLastError saying why, when there is none.
template <typename Function> Function laterFunction(const wchar_t *library, const char *name)
{
    HMODULE module = LoadLibraryW(library);
    // Through a plain function pointer type: GetProcAddress's type says nothing of the real one.
    return module ? reinterpret_cast<Function>(
                        reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                  : nullptr;
}

// Creates `path` as a new file open for writing. Whatever is at that name already (a file, a
// folder, a link to another file, a link to nothing) makes it fail with ERROR_FILE_EXISTS: Wine
// creates with O_CREAT | O_EXCL, which does not follow a link. Its only access entry is for an
// account that no player is, which Wine turns into the mode 0600: read and write for the file's
// owner alone (an entry for the player gives 0640, the group too). INVALID_HANDLE_VALUE on
// failure, with GetLastError set.
HANDLE createOwnerOnlyFile(const std::wstring &path);

} // namespace winebridge
