// On Windows a file's owner is not looked at: a user's folders are the user's own there.
#include "safefile.h"
#include "win32.h"

#include <cstdio>

namespace platform
{

TargetKind targetKind(const std::string &path, int *error)
{
    *error = 0;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            *error = int(code);
        return TargetKind::Missing;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return TargetKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return TargetKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return TargetKind::Device;
    return TargetKind::OwnFile;
}

WriteOutcome writeWholeFile(const std::string &path, const std::string &bytes, bool replace)
{
    int error = 0;
    TargetKind found = targetKind(path, &error);
    if (error)
        return {false, TargetKind::Missing, error, "GetFileAttributesA"};
    if (found != TargetKind::Missing && !(found == TargetKind::OwnFile && replace))
        return {false, found};
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08lx.tmp", GetTickCount() ^ GetCurrentProcessId());
    const std::string temporary = path + suffix;
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {false, TargetKind::Missing, int(GetLastError()), "CreateFileA"};
    DWORD wrote = 0;
    bool written = WriteFile(file, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) &&
                   wrote == bytes.size() && FlushFileBuffers(file);
    WriteOutcome outcome{written, TargetKind::Missing, written ? 0 : int(GetLastError()),
                         written ? "" : "WriteFile"};
    CloseHandle(file);
    if (written && !MoveFileExA(temporary.c_str(), path.c_str(),
                                MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)))
        outcome = {false, TargetKind::Missing, int(GetLastError()), "MoveFileExA"};
    if (!outcome.written)
        DeleteFileA(temporary.c_str());
    return outcome;
}

} // namespace platform
