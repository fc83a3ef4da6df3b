// kestrin-winebridge.exe: runs under Wine, started by the Linux launcher's "Play VKR" when the
// game client is a Windows program. The client reads Wine's registry, not the launcher's store,
// so the bridge writes the game settings key's values there first, where a 32-bit client looks
// (the 32-bit view, whichever Wine loader started the bridge), starts the client, and after the
// client's run hands the key's values back to the launcher.
//
// Standard input: one hand-over (HandOver.h), read to its end. Standard output: one line,
// "started <pid>" once the client runs, or "failed <what failed>" when nothing was started.
// A failure after the start (handing the values back) is shown in a message box of its own.
#include "HandBackFile.h"
#include "handover/HandOver.h"
#include "platform/win32.h"

#include <ntsecapi.h>

#include <string>

namespace
{

constexpr const wchar_t *kTitle = L"Kestrin Realm launcher";

std::string toUtf8(const std::wstring &text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

// Strict: a text that is not UTF-8 is refused rather than written with replacement characters.
bool fromUtf8(const std::string &text, std::wstring &out)
{
    out.clear();
    if (text.empty())
        return true;
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()),
                                   nullptr, 0);
    if (size <= 0)
        return false;
    out.resize(size);
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(),
                        size);
    return true;
}

std::string errorText(DWORD code)
{
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring result = text ? text : L"";
    LocalFree(text);
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r'))
        result.pop_back();
    return toUtf8(result) + " (error " + std::to_string(code) + ")";
}

// A Unix path as this Wine names it; through Z: where that drive is the root, else \\?\unix\.
bool windowsPath(const std::string &unixPath, std::wstring &out)
{
    using ToDos = WCHAR *(CDECL *)(const char *);
    // Through a plain function pointer type: GetProcAddress's type says nothing of the real one.
    auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR *dos = toDos ? toDos(unixPath.c_str()) : nullptr;
    if (!dos)
        return false;
    out = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    return true;
}

std::string readAll(HANDLE in)
{
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

// Where the answer goes: the standard output the bridge was started with. The client's standard
// output is the bridge's error output (the launcher's log of Wine), not the answer's pipe, which
// the launcher closes once it has the answer.
HANDLE gAnswerOut = nullptr;

void answer(const std::string &line)
{
    std::string text = line;
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    text += '\n';
    HANDLE out = gAnswerOut ? gAnswerOut : GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    WriteFile(out, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(out);
}

int fail(const std::string &what)
{
    answer(std::string(winebridge::FailedWord) + " " + what);
    return 1;
}

// Writes every value, or tells which one failed and how many were written before it. Every text
// is checked before the first write, so a text that is no UTF-8 leaves the key as it was.
std::string writeValues(const winebridge::HandOver &handOver)
{
    std::vector<std::pair<std::wstring, std::wstring>> wide;
    for (const auto &[name, text] : handOver.values) {
        std::wstring wideName, wideText;
        if (!fromUtf8(name, wideName) || !fromUtf8(text, wideText))
            return "the value \"" + name + "\" is not UTF-8 text; nothing was written";
        wide.emplace_back(std::move(wideName), std::move(wideText));
    }
    std::wstring keyPath;
    if (!fromUtf8(handOver.keyPath, keyPath))
        return "the key's path is not UTF-8 text";
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return "cannot open HKEY_LOCAL_MACHINE\\" + handOver.keyPath +
               " in Wine's registry: " + errorText(status) + "; nothing was written";
    std::size_t written = 0;
    for (const auto &[name, text] : wide) {
        status = RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE *>(text.c_str()),
                                DWORD((text.size() + 1) * sizeof(wchar_t)));
        if (status != ERROR_SUCCESS)
            break;
        ++written;
    }
    RegCloseKey(key);
    if (written == wide.size())
        return {};
    return "the value \"" + handOver.values[written].first +
           "\" cannot be written into Wine's registry: " + errorText(status) + "; " +
           std::to_string(written) + " of " + std::to_string(wide.size()) +
           " values were written, and the game was not started";
}

// The key's text values as the client left them; nothing when the key is not there.
std::optional<winebridge::Values> readValues(const std::string &keyPath, std::string &failure)
{
    std::wstring wideKeyPath;
    fromUtf8(keyPath, wideKeyPath);
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, wideKeyPath.c_str(), 0,
                                KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key);
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (status != ERROR_SUCCESS) {
        failure = "cannot open the key: " + errorText(status);
        return std::nullopt;
    }
    winebridge::Values values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD nameLength = 16384, type = 0, size = 0;
        status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS) {
            failure = "cannot list the key's values: " + errorText(status);
            break;
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            continue; // the launcher's store keeps texts only
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        DWORD dataSize = DWORD(data.size() * sizeof(wchar_t));
        nameLength = 16384;
        status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                               reinterpret_cast<BYTE *>(data.data()), &dataSize);
        if (status != ERROR_SUCCESS) {
            failure = "cannot read the value \"" + toUtf8(name) + "\": " + errorText(status);
            break;
        }
        data.resize(dataSize / sizeof(wchar_t));
        while (!data.empty() && data.back() == L'\0')
            data.pop_back();
        values.emplace_back(toUtf8(std::wstring(name, nameLength)), toUtf8(data));
    }
    RegCloseKey(key);
    if (!failure.empty())
        return std::nullopt;
    return values;
}

// A name beside `path` that no one else can know beforehand.
std::wstring unguessableName(const std::wstring &path)
{
    unsigned char random[16] = {};
    if (!RtlGenRandom(random, sizeof random))
        return {};
    std::wstring name = path + L".";
    for (unsigned char byte : random) {
        name += L"0123456789abcdef"[byte >> 4];
        name += L"0123456789abcdef"[byte & 15];
    }
    return name + L".part";
}

// Whole or not at all: written beside the file under a new name, owner-only, then put in its
// place (a rename replaces a link at the name, never its target).
std::string writeWhole(const std::wstring &path, const std::string &content)
{
    const std::wstring part = unguessableName(path);
    if (part.empty())
        return "cannot make a name for the file beside " + toUtf8(path) + ": " +
               errorText(GetLastError());
    HANDLE file = winebridge::createOwnerOnlyFile(part);
    DWORD error = GetLastError();
    if (file == INVALID_HANDLE_VALUE)
        return "cannot create " + toUtf8(part) + ": " + errorText(error);
    DWORD written = 0;
    bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) &&
              written == content.size() && FlushFileBuffers(file);
    error = GetLastError();
    CloseHandle(file);
    if (ok &&
        MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    error = ok ? GetLastError() : error;
    DeleteFileW(part.c_str());
    return "cannot write " + toUtf8(path) + ": " + errorText(error);
}

void handBack(const winebridge::HandOver &handOver, const std::wstring &file)
{
    std::string failure;
    std::optional<winebridge::Values> values = readValues(handOver.keyPath, failure);
    if (values)
        failure = writeWhole(file, winebridge::encode(*values));
    if (failure.empty())
        return;
    std::wstring message;
    fromUtf8("The settings that the game stored could not be handed back to the launcher; it "
             "will show the settings it had before.\n\n" +
                 failure,
             message);
    // user32 only now: loading it at start would cost every Play a good part of its time.
    using MessageBoxFunction = int(WINAPI *)(HWND, const wchar_t *, const wchar_t *, UINT);
    auto messageBox = reinterpret_cast<MessageBoxFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(LoadLibraryW(L"user32.dll"), "MessageBoxW")));
    if (messageBox)
        messageBox(nullptr, message.c_str(), kTitle, MB_OK | MB_ICONWARNING);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::optional<winebridge::HandOver> handOver =
        winebridge::decodeHandOver(readAll(GetStdHandle(STD_INPUT_HANDLE)));
    if (!handOver)
        return fail("the launcher's hand-over did not arrive whole");
    std::wstring folder, program, handBackFile;
    if (!windowsPath(handOver->clientFolder, folder) || !fromUtf8(handOver->program, program) ||
        (!handOver->handBackFile.empty() && !windowsPath(handOver->handBackFile, handBackFile)))
        return fail("the client folder " + handOver->clientFolder + " has no name under Wine");
    if (handOver->keyExists)
        if (std::string failure = writeValues(*handOver); !failure.empty())
            return fail(failure);

    // The client as the launcher starts it on Windows: the bare file name as its command line,
    // its folder as working directory, the window style given; no shell.
    std::wstring path = folder + (folder.empty() || folder.back() == L'\\' ? L"" : L"\\") + program;
    std::wstring commandLine = program;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD(handOver->windowStyle);
    PROCESS_INFORMATION process{};
    gAnswerOut = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process))
        return fail("cannot start " + toUtf8(path) + ": " + errorText(GetLastError()));
    answer(std::string(winebridge::StartedWord) + " " + std::to_string(process.dwProcessId));
    CloseHandle(process.hThread);

    if (!handBackFile.empty()) {
        WaitForSingleObject(process.hProcess, INFINITE);
        handBack(*handOver, handBackFile);
    }
    CloseHandle(process.hProcess);
    return 0;
}
