#include "Win32Launcher.h"
#include "Pixels.h"

#include "app/win32/Form1Controls.h"
#include "tests/support/KeyListing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const char *const kKeyPath = "SOFTWARE\\Halvane Studios\\KestrinRealm";

// A Unix path as the default Wine prefix maps it: drive Z: is the root.
std::string windowsPath(const std::string &unixPath)
{
    if (unixPath.empty() || unixPath[0] != '/')
        return unixPath;
    std::string path = "Z:" + unixPath;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

struct Found {
    DWORD processId;
    const char *windowClass;
    std::vector<HWND> windows;
};

BOOL CALLBACK collect(HWND window, LPARAM lParam)
{
    auto *found = reinterpret_cast<Found *>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == found->processId && IsWindowVisible(window) &&
        (!found->windowClass || classOf(window) == found->windowClass))
        found->windows.push_back(window);
    return TRUE;
}

BOOL CALLBACK collectChildren(HWND window, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND> *>(lParam)->push_back(window);
    return TRUE;
}

// Mouse input at a point of the screen. Each carries the point, presses and releases too: a
// press without it happens wherever the pointer is then, and Wine moves the pointer itself when
// the X server reports it elsewhere (as when a window comes up or goes under it), so that a
// press that trusts an earlier move may land where the pointer was before.
INPUT mouseInput(DWORD flags, POINT screen)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screen.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
    input.mi.dy = MulDiv(screen.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

// On an X display without a window manager (Xvfb), Wine waits two seconds for one to take back
// each closing window that it leaves to the manager. The windows of the launcher, the client and
// this test are left unmanaged here: Wine places them itself, and nothing the tests look at
// changes.
class UnmanagedLauncherWindows : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (std::string program : {"kestrin-launcher.exe", "VKR.exe", "app_win32_test.exe"}) {
            HKEY key;
            std::string path = "Software\\Wine\\AppDefaults\\" + program + "\\X11 Driver";
            if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                &key, nullptr))
                continue;
            RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE *>("N"), 2);
            RegCloseKey(key);
        }
    }
};
[[maybe_unused]] ::testing::Environment *const unmanaged =
    ::testing::AddGlobalTestEnvironment(new UnmanagedLauncherWindows);

// Makes the window the foreground one, asking again until it is.
bool bringToFront(HWND window, int milliseconds)
{
    return waitUntil(
        [&] {
            if (GetForegroundWindow() == window)
                return true;
            SetForegroundWindow(window);
            return waitUntil([&] { return GetForegroundWindow() == window; }, 200);
        },
        milliseconds);
}

} // namespace

ClientFolder::ClientFolder()
{
    path_ = fs::temp_directory_path() / ("krl-client-" + std::to_string(std::random_device()()));
    fs::create_directories(path_);
}

ClientFolder::~ClientFolder()
{
    std::error_code ignored;
    fs::permissions(path_ / "krReg.rgx", fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void ClientFolder::write(const std::string &name, const std::string &content) const
{
    std::ofstream(path_ / name, std::ios::binary) << content;
}

void ClientFolder::addStandInClient() const
{
    fs::copy_file(windowsPath(KRL_WINSTANDIN_PATH), path_ / "VKR.exe");
}

std::string ClientFolder::standInReport(const std::string &reportName) const
{
    fs::path report = file(reportName);
    // A read that gives nothing (no report yet, or one that cannot be opened yet) is tried again
    // rather than taken as the report: a run under load once read an empty report here.
    std::string text;
    if (!waitUntil(
            [&] {
                std::ifstream in(report, std::ios::binary);
                text.assign(std::istreambuf_iterator<char>(in), {});
                return !text.empty();
            },
            10000))
        return "";
    DWORD pid = static_cast<DWORD>(std::strtoul(text.c_str() + text.find("pid=") + 4, nullptr, 10));
    if (HANDLE standIn = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
        WaitForSingleObject(standIn, 10000);
        CloseHandle(standIn);
    }
    return text;
}

std::string launcherPath()
{
    return windowsPath(KRL_WIN32_LAUNCHER_PATH);
}

Win32Launcher::Win32Launcher(const ClientFolder &folder,
                             const std::map<std::string, std::string> &environment)
{
    std::map<std::string, std::optional<std::string>> before;
    for (const auto &[name, value] : environment) {
        char old[32768];
        DWORD length = GetEnvironmentVariableA(name.c_str(), old, sizeof old);
        before[name] = length ? std::optional<std::string>(std::string(old, length)) : std::nullopt;
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    }
    std::string program = launcherPath();
    std::string commandLine = "kestrin-launcher.exe";
    std::string directory = folder.path().string();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.c_str(), &startup, &process_))
        process_ = {};
    for (const auto &[name, value] : before)
        SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}

Win32Launcher::~Win32Launcher()
{
    if (!process_.hProcess)
        return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        // Boxes first, then the window: the launcher ends as the player would end it.
        if (std::optional<MessageBoxSeen> box = waitForMessageBox(0))
            PostMessageA(box->window, WM_CLOSE, 0, 0);
        if (window_)
            PostMessageA(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, 5000) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

HWND Win32Launcher::waitForWindow(int milliseconds)
{
    if (!process_.hProcess)
        return nullptr;
    waitUntil(
        [&] {
            for (HWND window : visibleWindowsOf(process_.dwProcessId, "KestrinLauncherForm1"))
                window_ = window;
            return window_ != nullptr;
        },
        milliseconds);
    // The show and Activate handled: the panel is loaded.
    if (window_)
        inputHandled(window_);
    return window_;
}

HWND Win32Launcher::control(const std::string &name) const
{
    int id = -1;
    for (int index = 0; index < form1::ControlCount; ++index)
        if (name == form1::kControls[index].name)
            id = form1::kFirstControlId + index;
    std::vector<HWND> children;
    EnumChildWindows(window_, collectChildren, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children)
        if (GetDlgCtrlID(child) == id)
            return child;
    return nullptr;
}

std::string Win32Launcher::nameOf(HWND control) const
{
    if (control == window_)
        return "Form1";
    int index = GetDlgCtrlID(control) - form1::kFirstControlId;
    if (!control || index < 0 || index >= form1::ControlCount ||
        GetAncestor(control, GA_ROOT) != window_)
        return "";
    return form1::kControls[index].name;
}

namespace
{

// Whether a box's icon is the warning icon rather than the information icon: the icon's pixels
// on the screen against each of the two drawn here on the box's background. An icon handle of
// another process cannot be read.
bool showsWarningIcon(HWND iconControl)
{
    RECT area;
    GetWindowRect(iconControl, &area);
    const int size = GetSystemMetrics(SM_CXICON);
    area.right = area.left + size;
    area.bottom = area.top + size;
    const Pixels seen = Pixels::of(area);
    const COLORREF background = seen.colours.front(); // the icons leave their corners clear
    return seen.same(Pixels::icon(IDI_WARNING, size, size, background)) >
           seen.same(Pixels::icon(IDI_INFORMATION, size, size, background));
}

} // namespace

std::optional<MessageBoxSeen> Win32Launcher::waitForMessageBox(int milliseconds) const
{
    MessageBoxSeen box;
    waitUntil(
        [&] {
            std::vector<HWND> boxes = visibleWindowsOf(process_.dwProcessId, "#32770");
            if (boxes.empty())
                return false;
            box.window = boxes.front();
            return true;
        },
        milliseconds);
    if (!box.window)
        return std::nullopt;
    inputHandled(box.window);
    box.caption = textOf(box.window);
    std::vector<HWND> children;
    EnumChildWindows(box.window, collectChildren, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        if (classOf(child) != "Static" || !IsWindowVisible(child))
            continue;
        LONG style = GetWindowLongA(child, GWL_STYLE);
        if ((style & SS_TYPEMASK) == SS_ICON && SendMessageA(child, STM_GETICON, 0, 0)) {
            box.warningIcon = showsWarningIcon(child);
            box.informationIcon = !box.warningIcon;
        } else if (!textOf(child).empty())
            box.prompt = textOf(child);
    }
    return box;
}

void Win32Launcher::answer(const MessageBoxSeen &box) const
{
    HWND ok = GetDlgItem(box.window, IDOK);
    if (!bringToFront(box.window, 10000))
        ADD_FAILURE() << "the box \"" << box.caption << "\" did not come to the front";
    clickCentre(ok);
}

std::optional<DWORD> Win32Launcher::waitForExit(int milliseconds) const
{
    if (!process_.hProcess ||
        WaitForSingleObject(process_.hProcess, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

HWND Win32Launcher::focus() const
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    DWORD thread = window_ ? GetWindowThreadProcessId(window_, nullptr) : process_.dwThreadId;
    if (!GetGUIThreadInfo(thread, &info))
        return nullptr;
    return info.hwndFocus;
}

bool Win32Launcher::activate(int milliseconds) const
{
    return window_ && bringToFront(window_, milliseconds);
}

bool Win32Launcher::waitForFocus(HWND control, int milliseconds) const
{
    HWND root = GetAncestor(control, GA_ROOT);
    return control && waitUntil([&] { return GetForegroundWindow() == root && focus() == control; },
                                milliseconds);
}

bool Win32Launcher::painted(int milliseconds) const
{
    if (!window_)
        return false;
    std::vector<HWND> windows{window_};
    EnumChildWindows(window_, collectChildren, reinterpret_cast<LPARAM>(&windows));
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return waitUntil(
               [&] {
                   for (HWND window : windows)
                       if (IsWindowVisible(window) && GetUpdateRect(window, nullptr, FALSE))
                           return false;
                   return true;
               },
               milliseconds) &&
           handled(milliseconds);
}

bool Win32Launcher::handled(int milliseconds) const
{
    if (window_)
        return inputHandled(window_, milliseconds);
    std::vector<HWND> windows = visibleWindowsOf(process_.dwProcessId);
    return windows.empty() || inputHandled(windows.front(), milliseconds);
}

void clickAt(POINT screen)
{
    HWND target = GetAncestor(WindowFromPoint(screen), GA_ROOT);
    // The move, the press and the release go in one call, as a quick click. Wine moves the X
    // server's pointer after the test's move, and the X server reports that move back to the
    // window under it, which Wine's driver in the launcher then queues as a move of its own. A
    // click sent after waiting for the launcher to take in the test's move could meet that echo
    // between its press and its release: a slider pressed on its channel pages again on every
    // move, so one click moved it two pages. Sent together, the press and the release are queued
    // microseconds after the move, while the echo has first to go through the X server and the
    // launcher's own reading of it; an echo at the click's own point before the press changes
    // nothing.
    INPUT click[] = {mouseInput(MOUSEEVENTF_MOVE, screen), mouseInput(MOUSEEVENTF_LEFTDOWN, screen),
                     mouseInput(MOUSEEVENTF_LEFTUP, screen)};
    SendInput(3, click, sizeof(INPUT));
    inputHandled(target);
}

void clickCentre(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    HWND root = GetAncestor(window, GA_ROOT);
    if (!waitUntil([&] { return GetAncestor(WindowFromPoint(centre), GA_ROOT) == root; }, 10000))
        ADD_FAILURE() << "another window lies over the centre of \"" << textOf(window) << "\"";
    clickAt(centre);
}

namespace
{

void sendKey(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

} // namespace

void pressKey(WORD key)
{
    HWND target = GetForegroundWindow();
    sendKey(key, false);
    sendKey(key, true);
    inputHandled(target);
}

void typeText(const std::string &text)
{
    for (char c : text) {
        SHORT key = VkKeyScanA(c);
        bool shift = key & 0x100;
        HWND target = GetForegroundWindow();
        if (shift)
            sendKey(VK_SHIFT, false);
        sendKey(static_cast<WORD>(key & 0xFF), false);
        sendKey(static_cast<WORD>(key & 0xFF), true);
        if (shift)
            sendKey(VK_SHIFT, true);
        inputHandled(target);
    }
}

bool inputHandled(HWND window, int milliseconds)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (!IsWindow(window) || process == GetCurrentProcessId())
        return true;
    auto gone = [&] { return !IsWindow(window) || !IsWindowVisible(window); };
    // The window itself, or where its children cover all of it (WS_CLIPCHILDREN), the first
    // of them that then needs painting.
    HWND marked = window;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
    if (!GetUpdateRect(window, nullptr, FALSE)) {
        marked = nullptr;
        std::vector<HWND> children;
        EnumChildWindows(window, collectChildren, reinterpret_cast<LPARAM>(&children));
        for (HWND child : children) {
            if (!IsWindowVisible(child))
                continue;
            RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE);
            if (GetUpdateRect(child, nullptr, FALSE)) {
                marked = child;
                break;
            }
        }
    }
    if (!marked) {
        // Nothing of it can be painted (gone, hidden or empty): a sent message is handled
        // once the thread next looks at its queue, which is the best sign left.
        DWORD_PTR ignored;
        return gone() || SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL,
                                             static_cast<UINT>(milliseconds), &ignored);
    }
    return waitUntil([&] { return gone() || !GetUpdateRect(marked, nullptr, FALSE); },
                     milliseconds);
}

void settle(int milliseconds)
{
    Sleep(static_cast<DWORD>(milliseconds));
}

std::string textOf(HWND window)
{
    char text[1024] = {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 2000, &length))
        return "(no answer)";
    return std::string(text, length);
}

std::string classOf(HWND window)
{
    char name[256];
    int length = GetClassNameA(window, name, sizeof name);
    return std::string(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

RECT rectInParent(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

std::string gameValue(const std::string &name)
{
    auto values = gameValues();
    if (!values)
        return "(no key)";
    auto found = values->find(name);
    return found == values->end() ? "(not set)" : found->second;
}

std::optional<std::map<std::string, std::string>> gameValues()
{
    // This test program is a 32-bit one, as the client is: it reads the client's view.
    auto values = storetest::valueTexts(platform::kHkeyLocalMachine, kKeyPath);
    if (!values)
        return values;
    for (auto &[name, text] : *values)
        if (!text.empty() && text.back() == '\0')
            text.pop_back(); // the terminating nul that a text is stored with
    return values;
}

void writeGameValues(const std::map<std::string, std::string> &values)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY,
                        nullptr, &key, nullptr))
        return;
    for (const auto &[name, text] : values)
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

std::vector<HWND> visibleWindowsOf(DWORD processId, const char *windowClass)
{
    Found found{processId, windowClass, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}
