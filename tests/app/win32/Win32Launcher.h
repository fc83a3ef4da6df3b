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
    bool warningIcon = false;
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
    // The control that has the keyboard focus in the window's thread, as that thread has it now.
    HWND focus() const;

    // Makes the window the foreground one, asking again until it is; false when it did not
    // become so in the time.
    bool activate(int milliseconds = 10000) const;
    // Waits until the window is the foreground one and `control` has the focus in it: what is
    // typed then goes to that control. False when that did not come in the time.
    bool waitForFocus(HWND control, int milliseconds = 10000) const;
    // Returns once the launcher has handled everything queued to its window before the call
    // (see inputHandled); false when it did not in the time.
    bool handled(int milliseconds = 15000) const;
    // Has the window and all its controls painted anew, and returns once they have and the
    // launcher has gone back to wait for messages (when Wine hands what was painted to the X
    // server); false when they did not in the time.
    bool painted(int milliseconds = 15000) const;

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// Returns once the thread that owns the window has handled everything queued to it before the
// call: input, posted and sent messages. The window is made to need painting, and a thread is
// handed WM_PAINT only when no other message waits in its queue, so once the window has painted
// again, what came before it has been taken in (a handler that opened a modal loop, such as a
// message box, waits in that loop). Also true when the window goes or is hidden meanwhile, and
// at once for a window of the test's own process; false when the thread did not paint in the
// time.
bool inputHandled(HWND window, int milliseconds = 15000);

// Real input, as the player gives it. Each returns once the window that takes it has handled it
// (inputHandled): the top-level window under the point for a click, the foreground window for a
// key.
void clickAt(POINT screen);
// A click at the window's centre, once no other top-level window lies over that point there.
void clickCentre(HWND window);
void pressKey(WORD key);
void typeText(const std::string &text);
// A fixed pause, for a test that waits for something that gives no sign (such as a message that
// should not come from work the launcher does in the background). After input, use
// inputHandled instead.
void settle(int milliseconds = 300);

// Polls until the condition holds; false when it still does not after the time. The default is
// generous: a loaded machine may take seconds for what an idle one does at once.
template <typename Condition> bool waitUntil(Condition condition, int milliseconds = 15000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount() - start >= static_cast<DWORD>(milliseconds))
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
// One value of it: its text, "(not set)" or "(no key)".
std::string gameValue(const std::string &name);
void writeGameValues(const std::map<std::string, std::string> &values); // creates the key

// The top-level windows of a process that are visible, of a class (or of any class).
std::vector<HWND> visibleWindowsOf(DWORD processId, const char *windowClass = nullptr);

// The launcher program under test, as Windows names it.
std::string launcherPath();
