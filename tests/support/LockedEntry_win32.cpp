#include "LockedEntry.h"

#include "platform/win32.h"

#include <string>

namespace
{

// The Linux path of a Windows one, from Wine's own export; empty outside Wine.
std::string unixPath(const std::filesystem::path &path)
{
    using ToUnix = char *(__cdecl *)(const WCHAR *);
    auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    char *name = toUnix ? toUnix(std::filesystem::absolute(path).wstring().c_str()) : nullptr;
    std::string result = name ? name : "";
    if (name)
        HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Runs chattr on the entry and waits for it to have done so: Wine gives no handle that tells
// when a Linux program ends, so the program leaves a mark beside the entry when it succeeded.
bool chattr(const std::filesystem::path &path, const char *change)
{
    const std::string target = unixPath(path);
    std::filesystem::path mark = path;
    mark += ".chattr-done";
    const std::string markUnix = unixPath(mark);
    if (target.empty() || markUnix.empty())
        return false;
    std::string command = "/bin/sh -c \"chattr " + std::string(change) +
                          " \\\"$0\\\" && : > \\\"$1\\\"\" \"" + target + "\" \"" + markUnix + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const DWORD start = GetTickCount();
    while (!std::filesystem::exists(mark)) {
        if (GetTickCount() - start > 15000)
            return false;
        Sleep(20);
    }
    std::error_code ignored;
    std::filesystem::remove(mark, ignored);
    return true;
}

} // namespace

LockedEntry::LockedEntry(const std::filesystem::path &path) : path_(path)
{
    if (chattr(path, "+i"))
        how_ = How::Immutable;
}

LockedEntry::~LockedEntry()
{
    if (how_ == How::Immutable)
        chattr(path_, "-i");
}
