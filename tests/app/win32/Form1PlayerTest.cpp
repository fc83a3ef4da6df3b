// The Win32 window as a player at the keyboard finds it: where the focus is at start and after a
// message box, what the resolution box shows when its list closes without a choice, the keys
// inside a web pane, and the system's own wording in a failure message. The real program under
// Wine, driven by real clicks and keys.
#include "Win32Launcher.h"
#include "WitnessHook.h"
#include "app/win32/Form1Controls.h"
#include "tests/support/WinMessageLoop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using Values = std::map<std::string, std::string>;

class Form1PlayerTest : public ::testing::Test
{
protected:
    void start()
    {
        launcher = std::make_unique<Win32Launcher>(folder);
        ASSERT_NE(launcher->waitForWindow(), nullptr);
        ASSERT_TRUE(launcher->activate());
    }
    HWND control(const char *name) { return launcher->control(name); }
    // The control of the form that holds the focus (the combo for its text part, a pane for
    // what is inside it).
    std::string focusName()
    {
        for (HWND focus = launcher->focus(); focus; focus = GetParent(focus))
            if (!launcher->nameOf(focus).empty())
                return launcher->nameOf(focus);
        return "(none)";
    }
    bool focusBecomes(const std::string &name)
    {
        return waitUntil([&] { return focusName() == name; }, 10000);
    }

    StoreSandbox store;
    ClientFolder folder;
    std::unique_ptr<Win32Launcher> launcher;
};

// As on Linux, the window starts on the first stop of its tab order, the selected option of the
// lowest pair (Window Mode), and the arrow keys work there at once.
TEST_F(Form1PlayerTest, TheFocusStartsOnTheSelectedOptionOfTheLowestPair)
{
    struct Case {
        Values stored; // before the start; none: the first-run fill
        const char *focus;
        WORD arrow;
        const char *windowModeAfter;
    };
    const Case cases[] = {
        {{}, "Option3", VK_RIGHT, "0"},
        {{{"Graphic", "3"}, {"WindowMode", "0"}}, "Option4", VK_LEFT, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focus);
        writeGameValues(c.stored);
        start();
        EXPECT_TRUE(focusBecomes(c.focus)) << focusName();
        pressKey(c.arrow);
        EXPECT_TRUE(waitUntil([&] { return gameValue("WindowMode") == c.windowModeAfter; }))
            << gameValue("WindowMode");
        launcher.reset();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Halvane Studios");
    }
}

// The button that showed a message has the focus again once the box is closed, so the next Tab
// goes on from it.
TEST_F(Form1PlayerTest, TheFocusComesBackToTheButtonAfterItsMessage)
{
    fs::create_directory(folder.file("VKR.exe")); // a folder is no client: Play tells so
    start();
    struct Case {
        const char *button, *nextByTab;
    };
    for (const Case &c :
         {Case{"Command1", "Command7"}, Case{"Command7", "Text1"}, Case{"Command4", "Command3"}}) {
        SCOPED_TRACE(c.button);
        clickCentre(control(c.button));
        std::optional<MessageBoxSeen> box = launcher->waitForMessageBox();
        ASSERT_TRUE(box);
        launcher->answer(*box);
        ASSERT_TRUE(waitUntil([&] { return !IsWindow(box->window); }));
        EXPECT_TRUE(focusBecomes(c.button)) << focusName();
        pressKey(VK_TAB);
        EXPECT_TRUE(focusBecomes(c.nextByTab)) << focusName();
    }
}

// The resolution box shows what is stored or what the player chose: an item passed over in the
// open list and left without a choice is not shown, nor written.
TEST_F(Form1PlayerTest, AComboListClosedWithoutAChoiceLeavesTheText)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "a click elsewhere");
        start();
        HWND combo = control("Combo1");
        ASSERT_EQ(textOf(combo), "800x600");
        RECT box;
        GetWindowRect(combo, &box);
        clickAt({box.right - 8, (box.top + box.bottom) / 2}); // the drop-down button
        ASSERT_TRUE(waitUntil([&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
        pressKey(VK_DOWN);
        EXPECT_TRUE(waitUntil([&] { return textOf(combo) == "1024x768"; })); // passed over
        if (escape)
            pressKey(VK_ESCAPE);
        else
            clickCentre(control("Label4"));
        ASSERT_TRUE(waitUntil([&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }));
        EXPECT_TRUE(waitUntil([&] { return textOf(combo) == "800x600"; })) << textOf(combo);
        EXPECT_EQ(gameValue("ScreenSize"), "0");
        // The list opens again (F4, the combo keeping the focus) on the item shown, and a
        // choice from it is still taken.
        pressKey(VK_F4);
        ASSERT_TRUE(waitUntil([&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
        pressKey(VK_DOWN);
        pressKey(VK_RETURN);
        EXPECT_TRUE(waitUntil([&] { return gameValue("ScreenSize") == "1"; }));
        EXPECT_EQ(textOf(combo), "1024x768");
        launcher.reset();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Halvane Studios");
    }
}

// The system's text for a failure, with its place for the file filled in as the system itself
// fills it, never a literal "%1".
TEST_F(Form1PlayerTest, AFailureMessageHasTheSystemsInsertFilledIn)
{
    folder.write("VKR.exe", "not a program");
    start();
    clickCentre(control("Command4"));
    std::optional<MessageBoxSeen> box = launcher->waitForMessageBox();
    ASSERT_TRUE(box);
    launcher->answer(*box);
    const char *file = "VKR.exe";
    DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(file)};
    char expected[512] = {};
    ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr,
                             ERROR_BAD_EXE_FORMAT, 0, expected, sizeof expected,
                             reinterpret_cast<va_list *>(arguments)),
              0u);
    std::string text = expected;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    ASSERT_NE(text.find(file), std::string::npos) << "the system's text has no place for it";
    EXPECT_NE(box->prompt.find("CreateProcessA(\"VKR.exe\"): " + text), std::string::npos)
        << box->prompt;
    EXPECT_EQ(box->prompt.find('%'), std::string::npos) << box->prompt;
    EXPECT_EQ(launcher->waitForExit(), 1u);
}

// Watches which keys reach the procedure of the page's window inside a web pane (PaneWitness.cpp,
// loaded into the launcher by a message hook on its thread).
class KeyWitness
{
public:
    explicit KeyWitness(DWORD launcherThread) : hook_(launcherThread)
    {
        WNDCLASSA type{};
        type.lpfnWndProc = record;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "KrlKeyWitness";
        RegisterClassA(&type);
        window_ = CreateWindowExA(0, "KrlKeyWitness", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  type.hInstance, nullptr);
        seen().clear();
    }
    ~KeyWitness() { DestroyWindow(window_); }
    bool ok() const { return window_ && hook_.ok(); }
    // The Silent of the pane's web browser control, read inside the launcher: 1 true, 0 false,
    // 2 no control.
    int silentOf(HWND pane)
    {
        silent_ = -1;
        PostMessageA(pane, RegisterWindowMessageA("KrlPaneWitnessSilent"), 0, 0);
        pumpUntil([&] { return silent_ >= 0; });
        return silent_;
    }
    // Waits until the key has reached the page's window.
    bool reached(WORD key)
    {
        return pumpUntil(
            [&] {
                for (WORD k : seen())
                    if (k == key)
                        return true;
                return false;
            },
            3000);
    }
    static std::vector<WORD> &seen()
    {
        static std::vector<WORD> keys;
        return keys;
    }
    static LRESULT CALLBACK record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_APP)
            seen().push_back(static_cast<WORD>(wParam));
        if (message == WM_APP + 1)
            silent_ = static_cast<int>(wParam);
        return DefWindowProcA(window, message, wParam, lParam);
    }

private:
    static inline int silent_ = -1;
    HWND window_ = nullptr;
    WitnessHook hook_;
};

// Inside a web pane the keys are the page's: Tab goes into the page, not onto the pane's own
// window, and Enter and Esc reach the page (a form there is sent with Enter), while the form
// itself still takes neither.
TEST_F(Form1PlayerTest, KeysInsideAWebPaneGoToThePage)
{
    start();
    ASSERT_TRUE(focusBecomes("Option3"));
    KeyWitness witness(launcher->threadId());
    ASSERT_TRUE(witness.ok());
    for (int tab = 0; tab < 20 && focusName() != "Account"; ++tab) {
        pressKey(VK_TAB);
        waitUntil([&] { return focusName() != "Option3"; }, 1000);
    }
    ASSERT_EQ(focusName(), "Account");
    HWND page = launcher->focus();
    EXPECT_NE(page, control("Account")) << "Tab stopped on the pane, not in its page";
    EXPECT_TRUE(IsChild(control("Account"), page));
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
        pressKey(key);
        EXPECT_TRUE(witness.reached(key)) << "key " << key;
    }
    EXPECT_FALSE(launcher->waitForMessageBox(0));
    EXPECT_FALSE(launcher->waitForExit(0));
    // Tab leaves the page for the next stop, the vote pane's page.
    pressKey(VK_TAB);
    EXPECT_TRUE(focusBecomes("ThongBao")) << focusName();
    EXPECT_TRUE(IsChild(control("ThongBao"), launcher->focus()));
}

// The panes render in the control's newest mode: before the control is made, the launcher asks for
// it under the user's key for its own program file's name (a copy under another name here). It
// silences the pages' script errors.
TEST_F(Form1PlayerTest, ThePanesAskForTheNewestEngineAndAreSilent)
{
    const char *key = "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\"
                      "FEATURE_BROWSER_EMULATION";
    const std::string name = "kr-launcher-copy.exe";
    auto emulation = [&]() -> DWORD {
        DWORD data = 0, size = sizeof data;
        return RegGetValueA(HKEY_CURRENT_USER, key, name.c_str(), RRF_RT_REG_DWORD, nullptr, &data,
                            &size) == ERROR_SUCCESS
                   ? data
                   : 0;
    };
    RegDeleteKeyValueA(HKEY_CURRENT_USER, key, name.c_str());
    ASSERT_TRUE(CopyFileA(launcherPath().c_str(), folder.file(name).string().c_str(), FALSE));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string commandLine = name, program = folder.file(name).string();
    ASSERT_TRUE(CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, folder.path().string().c_str(), &startup, &process));
    EXPECT_TRUE(waitUntil([&] { return emulation() == 11001u; }, 15000)) << emulation();
    std::vector<HWND> windows;
    waitUntil(
        [&] {
            windows = visibleWindowsOf(process.dwProcessId, "KestrinLauncherForm1");
            return !windows.empty();
        },
        15000);
    ASSERT_FALSE(windows.empty());
    {
        KeyWitness witness(process.dwThreadId);
        ASSERT_TRUE(witness.ok());
        for (int index : {form1::Account, form1::ThongBao}) {
            HWND pane = FindWindowExA(windows.front(), nullptr, "KestrinWebPane", nullptr);
            if (index == form1::ThongBao)
                pane =
                    FindWindowExA(FindWindowExA(windows.front(), nullptr, "Button", "Please Vote "),
                                  nullptr, "KestrinWebPane", nullptr);
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(GetDlgCtrlID(pane), form1::kFirstControlId + index);
            EXPECT_TRUE(waitUntil([&] { return witness.silentOf(pane) == 1; }, 10000))
                << form1::kControls[index].name << ": " << witness.silentOf(pane);
        }
    }
    PostMessageA(windows.front(), WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    RegDeleteKeyValueA(HKEY_CURRENT_USER, key, name.c_str());
}

} // namespace
