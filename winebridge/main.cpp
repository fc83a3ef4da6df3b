// kestrin-winebridge.exe: runs under Wine, started by the Linux launcher's "Play VKR" when the
// game client is a Windows program. The client reads Wine's registry, not the launcher's store,
// so the bridge makes the game settings key there what the launcher and Wine agree on, value by
// value (OneTruth.h), where a 32-bit client looks (the 32-bit view, whichever Wine loader started
// the bridge), starts the client, and after the client's run hands the whole key back.
//
// Standard input: one hand-over (HandOver.h), read to its end. Standard output: one line,
// "started <pid>" once the client runs, or "failed <what failed>" when nothing was started.
// A failure after the start (handing the values back) is shown in a message box of its own.
#include "HandBackFile.h"
#include "WideText.h"
#include "WineKey.h"
#include "handover/HandOver.h"
#include "handover/OneTruth.h"
#include "platform/win32.h"

#include <string>

namespace
{

using winebridge::errorText;
using winebridge::fromUtf8;
using winebridge::laterFunction;
using winebridge::toUtf8;

constexpr const wchar_t *kTitle = L"Kestrin Realm launcher";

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

// Makes Wine's key what the one truth says, once Wine's key is read: a change made in Wine since
// the last hand-back stays unless the launcher changed the value too. Empty, or what failed.
std::string handOverKey(const winebridge::HandOver &handOver)
{
    std::string failure;
    const std::optional<winebridge::KeyTree> now =
        winebridge::readWineKey(handOver.keyPath, failure);
    if (!failure.empty())
        return "cannot read HKEY_LOCAL_MACHINE\\" + handOver.keyPath +
               " in Wine's registry: " + failure + "; nothing was written";
    const winebridge::Decision decision =
        winebridge::decide(handOver.key, handOver.lastHandBack, now);
    // Into Wine's log, which the bridge's error output is.
    for (const std::string &name : decision.bothChanged) {
        const std::string line = "kestrin-winebridge: \"" + name +
                                 "\" was changed both in Wine and in the launcher since the last "
                                 "Play; the launcher's value was written\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), DWORD(line.size()), &written,
                  nullptr);
    }
    return winebridge::writeWineKey(handOver.keyPath, now, decision.wine);
}

// A name beside `path` that no one else can know beforehand.
std::wstring unguessableName(const std::wstring &path)
{
    unsigned char random[16] = {};
    using GenRandom = BOOLEAN(WINAPI *)(PVOID, ULONG);
    const auto genRandom = laterFunction<GenRandom>(L"advapi32.dll", "SystemFunction036");
    if (!genRandom || !genRandom(random, sizeof random))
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
    winebridge::HandBack back{handOver.prefix, winebridge::readWineKey(handOver.keyPath, failure)};
    if (failure.empty())
        failure = writeWhole(file, winebridge::encode(back));
    if (failure.empty())
        return;
    std::wstring message;
    fromUtf8("The settings that the game stored could not be handed back to the launcher; it "
             "will show the settings it had before.\n\n" +
                 failure,
             message);
    // user32 only now: loading it at start would cost every Play a good part of its time.
    using MessageBoxFunction = int(WINAPI *)(HWND, const wchar_t *, const wchar_t *, UINT);
    const auto messageBox = laterFunction<MessageBoxFunction>(L"user32.dll", "MessageBoxW");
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
        if (std::string failure = handOverKey(*handOver); !failure.empty())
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
