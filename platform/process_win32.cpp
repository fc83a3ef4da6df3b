#include "process.h"
#include "syserror.h"
#include "win32.h"

#include <vector>

namespace platform
{
namespace
{

// A program of the client folder ("VKR.exe") is the file of that name in the working directory:
// CreateProcessA given no program name would look in the launcher's own folder, the system
// folders and PATH first. The URL opener is the system's own, in the Windows folder: searched
// for, an explorer.exe put into the client folder would run in its place.
std::string programInWorkingDirectory(const std::string &commandLine)
{
    std::string program = commandLine.substr(0, commandLine.find(' '));
    if (program == kUrlOpener) {
        char windows[MAX_PATH];
        UINT length = GetSystemWindowsDirectoryA(windows, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            throwSystemError("GetSystemWindowsDirectoryA", static_cast<int>(GetLastError()));
        return std::string(windows, length) + '\\' + program;
    }
    if (program.size() < 4 || program.compare(program.size() - 4, 4, ".exe") != 0)
        return {};
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(program.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full)
        throwSystemError("GetFullPathNameA(\"" + program + "\")", static_cast<int>(GetLastError()));
    return std::string(full, length);
}

} // namespace

std::int64_t runCommandLine(const std::string &commandLine, int windowStyle)
{
    std::string program = programInWorkingDirectory(commandLine);
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(windowStyle);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.empty() ? nullptr : program.c_str(), buffer.data(), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        throwSystemError("CreateProcessA(\"" + commandLine + "\")",
                         static_cast<int>(GetLastError()),
                         commandLine.substr(0, commandLine.find(' ')));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

} // namespace platform
