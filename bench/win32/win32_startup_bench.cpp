// Start-up of the Windows launcher under Wine (or on Windows) against a bare Win32 window of the
// same size and against the launcher's window with its controls alone, in rotating runs with a
// warm wineserver: the time from CreateProcess until the program's window is shown and its thread
// is back waiting for input (Activate, with the panel's load, included). The launcher runs in a
// client folder of its own with a filled game settings key, as a player's second and later starts
// find it. Wine's own dialog programs (regedit, winecfg, notepad) run in the same rotation, as
// peers: the time until their first window shows and waits for input; against notepad, the
// controls alone show where the floor lies among them. Under Wine the machine's load average is
// printed before and after the runs, as the load moves the times.
//
//   win32_startup_bench.exe [runs]      (default 20 of each)
//
// KRL_COMPARE names another build of the launcher (a Windows or a Unix path), to measure a change
// against the build before it: it takes the place of Wine's programs in the rotation, and the
// bench reports the launcher against it. KRL_COMPARE_CLASS gives its window's class when it is
// not the launcher's (another build of a reference window).
#include "platform/win32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct Program {
    const char *name;
    std::string path;
    const char *windowClass;
    std::vector<double> shown, idle;
    // Wine's 32-bit regedit, winecfg and notepad start their 64-bit selves, which show the window.
    bool windowOfAChild = false;
};

struct Search {
    DWORD processId;
    const char *windowClass;
    HWND found;
};

BOOL CALLBACK findShown(HWND window, LPARAM lParam)
{
    auto *search = reinterpret_cast<Search *>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64];
    if ((owner == search->processId || !search->processId) && IsWindowVisible(window) &&
        GetClassNameA(window, name, sizeof name) && !strcmp(name, search->windowClass)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

struct Timing {
    double shown = -1; // the window visible
    double idle = -1;  // and its thread back waiting for input: shown, activated, painted
};

double since(const LARGE_INTEGER &start, const LARGE_INTEGER &now, const LARGE_INTEGER &frequency)
{
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// One start, in milliseconds from CreateProcess; -1 when the window did not show.
Timing startOnce(const Program &program, const std::string &folder)
{
    LARGE_INTEGER frequency, start, shown;
    QueryPerformanceFrequency(&frequency);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string commandLine = "\"" + program.path + "\"";
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(program.path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, folder.c_str(), &startup, &process)) {
        std::fprintf(stderr, "%s: cannot start (%lu)\n", program.path.c_str(), GetLastError());
        return {};
    }
    Search search{program.windowOfAChild ? 0 : process.dwProcessId, program.windowClass, nullptr};
    for (;;) {
        EnumWindows(findShown, reinterpret_cast<LPARAM>(&search));
        QueryPerformanceCounter(&shown);
        if (search.found || since(start, shown, frequency) > 15000)
            break;
        Sleep(0);
    }
    LARGE_INTEGER idle;
    DWORD_PTR ignored;
    if (search.found)
        SendMessageTimeoutA(search.found, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    QueryPerformanceCounter(&idle);

    if (search.found)
        PostMessageA(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!search.found)
        return {};
    return {since(start, shown, frequency), since(start, idle, frequency)};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Without a window manager (Xvfb) Wine waits two seconds for one at each window's close; both
// programs' windows are left unmanaged alike, which changes nothing before the window shows.
void leaveUnmanaged(const char *program)
{
    std::string path = std::string("Software\\Wine\\AppDefaults\\") + program + "\\X11 Driver";
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr))
        return;
    RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE *>("N"), 2);
    RegCloseKey(key);
}

// The load average of the machine under Wine (its /proc on drive Z:); empty on Windows.
std::string loadAverage()
{
    std::ifstream file("Z:\\proc\\loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return file ? " (load average " + one + " " + five + " " + fifteen + ")" : "";
}

} // namespace

int main(int argc, char **argv)
{
    int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    fs::path folder = fs::temp_directory_path() / "krl-startup-bench";
    fs::create_directories(folder);
    char windows[MAX_PATH] = {}, system[MAX_PATH] = {};
    GetSystemWindowsDirectoryA(windows, MAX_PATH);
    GetSystemDirectoryA(system, MAX_PATH);
    std::vector<Program> programs = {
        {"bare window", KRL_BARE_WINDOW_PATH, "BareReferenceWindow", {}, {}},
        {"controls alone", KRL_CONTROLS_WINDOW_PATH, "FormControlsWindow", {}, {}},
        {"kestrin-launcher", KRL_LAUNCHER_PATH, "KestrinLauncherForm1", {}, {}}};
    const char *compared = std::getenv("KRL_COMPARE");
    if (compared) {
        const char *windowClass = std::getenv("KRL_COMPARE_CLASS");
        programs.push_back({"KRL_COMPARE's",
                            compared,
                            windowClass ? windowClass : "KestrinLauncherForm1",
                            {},
                            {}});
    } else {
        programs.push_back(
            {"regedit", std::string(windows) + "\\regedit.exe", "RegEdit_RegEdit", {}, {}, true});
        programs.push_back(
            {"winecfg", std::string(system) + "\\winecfg.exe", "#32770", {}, {}, true});
        programs.push_back(
            {"notepad", std::string(system) + "\\notepad.exe", "Notepad", {}, {}, true});
    }
    const int count = static_cast<int>(programs.size());
    const Program &bare = programs[0], &controls = programs[1], &launcher = programs[2];
    for (Program &program : programs) {
        std::replace(program.path.begin(), program.path.end(), '/', '\\');
        if (program.path[0] == '\\')
            program.path = "Z:" + program.path; // a Unix path, as Wine's drive Z: shows it
        leaveUnmanaged(fs::path(program.path).filename().string().c_str());
    }
    // Warm-up: the wineserver, the DLLs in the page cache, the game settings key filled.
    for (Program &program : programs)
        startOnce(program, folder.string());
    const std::string loadBefore = loadAverage();
    for (int run = 0; run < runs; ++run)
        for (int i = 0; i < count; ++i) {
            Program &program = programs[(run + i) % count]; // rotating which goes first
            Timing timing = startOnce(program, folder.string());
            if (timing.shown < 0) {
                std::fprintf(stderr, "%s did not show its window\n", program.name);
                return 1;
            }
            program.shown.push_back(timing.shown);
            program.idle.push_back(timing.idle);
        }
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Halvane Studios");
    fs::remove_all(folder);

    std::printf("start-up from CreateProcess, %d rotating runs each, milliseconds%s, and "
                "after them%s\n",
                runs, loadBefore.c_str(), loadAverage().c_str());
    std::printf("  %-18s %14s %14s\n", "", "window shown", "and idle");
    for (const Program &program : programs)
        std::printf("  %-18s median %7.1f median %7.1f   (shown: min %.1f, max %.1f)\n",
                    program.name, median(program.shown), median(program.idle),
                    *std::min_element(program.shown.begin(), program.shown.end()),
                    *std::max_element(program.shown.begin(), program.shown.end()));
    auto ratios = [](const char *what, const Program &a, const Program &b, const char *note) {
        std::printf("  %-34s shown %.2f, idle %.2f%s\n", what, median(a.shown) / median(b.shown),
                    median(a.idle) / median(b.idle), note);
    };
    ratios("launcher / controls alone:", launcher, controls, " (target at most 1.05)");
    ratios("controls alone / bare window:", controls, bare, " (what the controls cost)");
    ratios("launcher / bare window:", launcher, bare, "");
    if (compared) {
        ratios("launcher / KRL_COMPARE's:", launcher, programs[3], " (the build before a change)");
        ratios("KRL_COMPARE's / controls alone:", programs[3], controls, "");
    } else {
        for (int i = 3; i < count; ++i)
            ratios((std::string("launcher / ") + programs[i].name + ":").c_str(), launcher,
                   programs[i], " (Wine's own dialog program)");
        ratios("controls alone / notepad:", controls, programs[count - 1],
               " (where the floor lies)");
    }
    std::printf("  kestrin-launcher.exe: %.2f MB (target under 3 MB)\n",
                static_cast<double>(fs::file_size(launcher.path)) / 1048576.0);
    return 0;
}
