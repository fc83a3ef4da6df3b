/*
 * Wraps the ANSI file calls of Windows and turns their error codes into a thrown error for a
 * deletion or a RenameResult for a rename.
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
    // One of the three bits is enough to refuse: attributes 0x22 (archive and hidden) against the
    // mask 0x16 leave 0x02, so the answer is false.
    return !(attributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

void deleteFile(const std::string &name)
{
    if (!DeleteFileA(name.c_str()))
        throwSystemError("DeleteFileA(\"" + name + "\")", static_cast<int>(GetLastError()), name);
}

RenameResult renameEntry(const std::string &from, const std::string &to)
{
    if (MoveFileA(from.c_str(), to.c_str())) // fails when the new name exists
        return {};
    // Read straight after the failed move, since a later system call may overwrite it.
    const DWORD error = GetLastError();
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return {RenameResult::Missing, {}};
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return {RenameResult::NameTaken, {}};
    default:
        return {RenameResult::Failed, systemErrorText(static_cast<int>(error), from)};
    }
}

bool renameNoReplace(const std::string &from, const std::string &to)
{
    return renameEntry(from, to).kind == RenameResult::Renamed;
}

std::string nativePath(const std::string &backslashPath)
{
    // The backslash is already the separator here.
    return backslashPath;
}

} // namespace platform
