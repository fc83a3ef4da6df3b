#pragma once
// The real kestrin-launcher.exe under test: a throw-away client folder, the launcher started in it
// as a process of its own, its live windows read from outside (class, text, place, style, focus),
// real input (SendInput) on them, and the game settings key read back in the client's 32-bit view.
#include "platform/win32.h"
#include "tests/support/StoreSandbox.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A fresh folder in the temp folder, the working directory of the launchers it starts.
class ClientFolder
{
public:
    ClientFolder();
    ~ClientFolder();
    ClientFolder(const ClientFolder &) = delete;
    ClientFolder &operator=(const ClientFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path file(const std::string &name) const { return path_ / name; }
    void write(const std::string &name, const std::string &content) const;
    // Copies the Windows stand-in client in as VKR.exe.
    void addStandInClient() const;
    // Waits for the stand-in's report (KRL_STANDIN_REPORT) and for the stand-in to end; the
    // report's text, or empty.
    std::string standInReport(const std::string &reportName) const;

private:
    std::filesystem::path path_;
};

// A message box that a launcher shows.
struct MessageBoxSeen {
    HWND window = nullptr;
    std::string caption, prompt;
    bool informationIcon = false;
};

class Win32Launcher
{
public:
    // Starts the launcher in the folder; environment entries are added to the test's own.
    explicit Win32Launcher(const ClientFolder &folder,
                           const std::map<std::string, std::string> &environment = {});
    ~Win32Launcher(); // ends the launcher if it still runs
    Win32Launcher(const Win32Launcher &) = delete;
    Win32Launcher &operator=(const Win32Launcher &) = delete;

    // The launcher's window once it is shown and the launcher waits for input; nullptr when it
    // does not show within the time.
    HWND waitForWindow(int milliseconds = 15000);
    HWND window() const { return window_; }
    // A control of the window by its name in the form.
    HWND control(const std::string &name) const;
    std::string nameOf(HWND control) const; // "Form1" for the window, "" for none of them

    std::optional<MessageBoxSeen> waitForMessageBox(int milliseconds = 15000) const;
    // Presses the box's OK button with a real click.
    void answer(const MessageBoxSeen &box) const;

    // The exit code once the process has ended, or nothing when it still runs after the time.
    std::optional<DWORD> waitForExit(int milliseconds = 15000) const;
    DWORD processId() const { return process_.dwProcessId; }
    DWORD threadId() const { return process_.dwThreadId; }
    HWND focus() const;

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// Real input, as the player gives it.
void clickAt(POINT screen);
void clickCentre(HWND window);
void pressKey(WORD key);
void typeText(const std::string &text);
// Lets the launcher take in what it was sent.
void settle(int milliseconds = 300);

// Polls until the condition holds.
template <typename Condition> bool waitUntil(Condition condition, int milliseconds = 5000)
{
    for (int waited = 0;; waited += 20) {
        if (condition())
            return true;
        if (waited >= milliseconds)
            return false;
        Sleep(20);
    }
}

// The window text as its own thread answers WM_GETTEXT.
std::string textOf(HWND window);
std::string classOf(HWND window);
// Place and size in the client pixels of the window's parent.
RECT rectInParent(HWND window);

// The game settings key as the 32-bit client reads it: every value, or nothing without the key.
std::optional<std::map<std::string, std::string>> gameValues();
void writeGameValues(const std::map<std::string, std::string> &values); // creates the key

// The top-level windows of a process that are visible, of a class (or of any class).
std::vector<HWND> visibleWindowsOf(DWORD processId, const char *windowClass = nullptr);

// The launcher program under test, as Windows names it.
std::string launcherPath();
