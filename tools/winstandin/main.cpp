// vkr-winstandin.exe: a stand-in for the Windows game client, for tests under Wine and on Windows.
// Copied into a client folder as VKR.exe, it does what the launcher relies on the real client
// doing: it reads the game settings key as a 32-bit program (RegOpenKeyExA/RegQueryValueExA on
// HKLM\SOFTWARE\Halvane Studios\KestrinRealm, so under a 64-bit Windows or Wine prefix it sees
// the 32-bit view), and shows a top-level window titled "XKestrin Realm".
//
// Its interface, all through environment variables (a Unix path starting with '/' is taken as a
// file of the Unix side when it runs under Wine):
//   KRL_STANDIN_REPORT  a file that it writes, whole and at once (written beside, then renamed),
//                       in UTF-8, one line each:
//                         pid=<Windows process id>
//                         cwd=<working directory, as Windows names it>
//                         <Name>=<Text>   fourteen lines: Server1..3, ColorBPP, Music,
//                                         WindowMode, Graphic, Network, ScreenSize, Version,
//                                         CameraSight, CameraInvert, MotionBlur, MicOption;
//                                         "(no key)" when the key does not open, "(not set)"
//                                         when the value is missing
//                         show=<STARTUPINFO.wShowWindow, e.g. 3 for SW_SHOWMAXIMIZED, or
//                               "default" when the starter named no window style>
//                         wrote=<Name>    when it wrote a value back (below)
//                         value=<Name> <type> <data in hex>   for every value of the key as
//                                         RegEnumValueW lists it (a text's data in UTF-16)
//   KRL_STANDIN_SET     "Name=Text": after reading, writes Text (UTF-8) into the value Name of the
//                       key with RegSetValueExA, as the client stores a setting of its own.
//                       Changes separated by ';' are made one after the other; "Name=-" deletes
//                       the value, "Name=dword:N" writes the number N as a REG_DWORD and
//                       "Name=expand:Text" writes Text as a REG_EXPAND_SZ.
//   KRL_STANDIN_EXIT_MS a number: ends the program that many milliseconds after its window shows.
// It also ends when its window is closed. Exit code 0, or 1 when the report or the write failed.
#include "platform/win32.h"
#include "winebridge/WideText.h"

#include <cstdio>
#include <string>

namespace
{

using winebridge::toUtf8;

const char *const kKeyPath = "SOFTWARE\\Halvane Studios\\KestrinRealm";
const char *const kNames[] = {"Server1",     "Server2",      "Server3",    "ColorBPP",   "Music",
                              "WindowMode",  "Graphic",      "Network",    "ScreenSize", "Version",
                              "CameraSight", "CameraInvert", "MotionBlur", "MicOption"};
constexpr UINT_PTR kExitTimer = 1;

std::wstring fromCodePage(UINT codePage, const std::string &text)
{
    int size = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

std::wstring environment(const wchar_t *name)
{
    wchar_t buffer[32768];
    DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    return length > 0 && length < 32768 ? std::wstring(buffer, length) : std::wstring();
}

// A Unix path as Wine names it on the Windows side; any other path as it is.
std::wstring windowsPath(const std::wstring &path)
{
    using ToDos = WCHAR *(CDECL *)(const char *);
    // Through a plain function pointer type: GetProcAddress's type says nothing of the real one.
    auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (path.empty() || path[0] != L'/' || !toDos)
        return path;
    WCHAR *dos = toDos(toUtf8(path).c_str());
    if (!dos)
        return path;
    std::wstring result(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

// What the client reads, as a 32-bit program reads it: the ANSI call, its text in the ANSI code
// page, given here in UTF-8.
std::string readValue(const char *name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(no key)";
    char data[4096];
    DWORD type = 0, size = sizeof data - 1;
    LONG status =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return "(not set)";
    data[size] = '\0';
    return toUtf8(fromCodePage(CP_ACP, data)); // the text up to its terminator
}

bool writeValue(const std::string &name, const std::string &utf8Text, DWORD type)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    std::wstring wide = fromCodePage(CP_UTF8, utf8Text);
    int size =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(size, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), ansi.data(), size, nullptr,
                        nullptr);
    LONG status = RegSetValueExA(key, name.c_str(), 0, type,
                                 reinterpret_cast<const BYTE *>(ansi.c_str()), DWORD(size + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// One change of KRL_STANDIN_SET, as the client makes it through the ANSI calls.
bool change(const std::string &name, const std::string &what)
{
    if (what != "-" && !what.starts_with("dword:") && !what.starts_with("expand:"))
        return writeValue(name, what, REG_SZ);
    if (what.starts_with("expand:"))
        return writeValue(name, what.substr(7), REG_EXPAND_SZ);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const DWORD number = what == "-" ? 0 : DWORD(std::stoul(what.substr(6)));
    LONG status = what == "-" ? RegDeleteValueA(key, name.c_str())
                              : RegSetValueExA(key, name.c_str(), 0, REG_DWORD,
                                               reinterpret_cast<const BYTE *>(&number), 4);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Every value of the key as the client finds it after its changes.
std::string listValues()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::string lines;
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        unsigned char data[65536];
        DWORD nameLength = 16384, type = 0, size = sizeof data;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) !=
            ERROR_SUCCESS)
            break;
        lines +=
            "value=" + toUtf8(std::wstring(name, nameLength)) + " " + std::to_string(type) + " ";
        for (DWORD i = 0; i < size; ++i)
            lines += {"0123456789abcdef"[data[i] >> 4], "0123456789abcdef"[data[i] & 15]};
        lines += "\n";
    }
    RegCloseKey(key);
    return lines;
}

bool writeWhole(const std::wstring &path, const std::string &content)
{
    const std::wstring part = path + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) &&
              written == content.size();
    ok = CloseHandle(file) && ok;
    return ok && MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::wstring gReportText;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area;
        GetClientRect(window, &area);
        InflateRect(&area, -8, -8);
        DrawTextW(dc, gReportText.c_str(), -1, &area, DT_LEFT | DT_NOPREFIX);
        EndPaint(window, &paint);
        return 0;
    }
    // Ends with the window still up: hiding or destroying it first makes Wine wait for a
    // window manager that may not be there (seconds, without one).
    case WM_TIMER:
        if (wParam == kExitTimer)
            PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const bool styleGiven = startup.dwFlags & STARTF_USESHOWWINDOW;

    wchar_t cwd[MAX_PATH * 4] = {};
    GetCurrentDirectoryW(MAX_PATH * 4, cwd);
    std::string report = "pid=" + std::to_string(GetCurrentProcessId()) + "\n";
    report += "cwd=" + toUtf8(cwd) + "\n";
    for (const char *name : kNames)
        report += std::string(name) + "=" + readValue(name) + "\n";
    report += "show=" + (styleGiven ? std::to_string(startup.wShowWindow) : "default") + "\n";

    bool ok = true;
    const std::string changes = toUtf8(environment(L"KRL_STANDIN_SET"));
    for (std::size_t at = 0; at < changes.size();) {
        std::size_t end = changes.find(';', at);
        end = end == std::string::npos ? changes.size() : end;
        const std::string one = changes.substr(at, end - at);
        at = end + 1;
        std::size_t equals = one.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        const std::string name = one.substr(0, equals);
        const bool changed = change(name, one.substr(equals + 1));
        if (changed)
            report += "wrote=" + name + "\n";
        ok = changed && ok;
    }
    report += listValues();
    const std::wstring reportFile = windowsPath(environment(L"KRL_STANDIN_REPORT"));
    if (!reportFile.empty())
        ok = writeWhole(reportFile, report) && ok;

    gReportText = L"Kestrin Realm (stand-in client)\r\nSettings read at start:\r\n\r\n" +
                  fromCodePage(CP_UTF8, report);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"KrlWinStandIn";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"XKestrin Realm",
                                  WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 420, 380,
                                  nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    // SW_SHOWDEFAULT takes the starter's window style, as a client's first ShowWindow does.
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    if (std::wstring exitMs = environment(L"KRL_STANDIN_EXIT_MS"); !exitMs.empty())
        SetTimer(window, kExitTimer, UINT(_wtoi(exitMs.c_str())), nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return ok ? 0 : 1;
}
