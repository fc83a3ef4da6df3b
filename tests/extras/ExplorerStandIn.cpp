// Stands in for the system's explorer.exe, which would open the URL in the system's web browser,
// beyond this machine. Each start appends one line to explorer-calls.txt in its working
// directory: its own program file, its command line and the window style it was started with.
#include "platform/win32.h"

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    const int style = startup.dwFlags & STARTF_USESHOWWINDOW ? startup.wShowWindow : -1;
    const std::string line =
        std::string(self) + '|' + GetCommandLineA() + '|' + std::to_string(style) + "\r\n";
    HANDLE file =
        CreateFileA("explorer-calls.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
