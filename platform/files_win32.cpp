/*
 * Wraps the Win32 ANSI file calls for byte-string names: a failed deletion throws, a failed rename
 * returns false.
 */
#include "files.h"
#include "syserror.h"
#include "win32.h"

namespace platform
{

bool isOrdinaryFile(const std::string &name)
{
    DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // One of the three bits is enough to refuse: a hidden file (0x2) leaves a non-zero result,
    // hence false, while a read-only file passes.
    return !(attributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

void deleteFile(const std::string &name)
{
    if (!DeleteFileA(name.c_str()))
        throwSystemError("DeleteFileA(\"" + name + "\")", static_cast<int>(GetLastError()), name);
}

bool renameNoReplace(const std::string &from, const std::string &to)
{
    return MoveFileA(from.c_str(), to.c_str()) != 0; // fails when the new name exists
}

std::string nativePath(const std::string &backslashPath)
{
    return backslashPath;
}

} // namespace platform
