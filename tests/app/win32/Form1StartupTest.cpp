// Start-up of the real Windows launcher: the stale marker file, the two guards, a failure that
// nothing handles, the first-run fill and the settings panel's load as the live window shows it.
// The game client's window is a real top-level window made by the test.
#include "Win32Launcher.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{

using Values = std::map<std::string, std::string>;

// Both texts have the form that seen() builds: caption, "i" or "-" for the information icon, then
// the prompt, with bars between them. One comparison thus checks all three.
const std::string kSingleInstance = "VKR Launcher|i|You should run 1 launcher at the time";
const std::string kClientRunning = "Private VKR Client Launcher|-|vKR is running";

// A top-level window with the given title, as the client's main window would be.
class ClientWindow
{
public:
    // "Static" is a class the system registers itself, so no window class has to be set up. A
    // popup without a parent is top-level, which is what lets a search by title find it.
    explicit ClientWindow(const char *title)
        : window_(CreateWindowExA(0, "Static", title, WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr))
    {
    }
    // The title disappears with the object, so its scope decides how long a client seems to run.
    ~ClientWindow() { DestroyWindow(window_); }
    // A copy would destroy the same window a second time. Without copy or move, an optional has to
    // build it in place with emplace.
    ClientWindow(const ClientWindow &) = delete;
    ClientWindow &operator=(const ClientWindow &) = delete;

private:
    HWND window_;
};

// The libraries that a program file imports, as its import directory names them, in upper
// case; empty for a file that cannot be read as one.
std::vector<std::string> importedLibraries(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), {});
    auto at = [&](std::size_t offset, std::size_t size) {
        return offset + size <= image.size() ? image.data() + offset : nullptr;
    };
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(at(0, sizeof(IMAGE_DOS_HEADER)));
    const auto *nt = dos ? reinterpret_cast<const IMAGE_NT_HEADERS32 *>(at(
                               static_cast<std::size_t>(dos->e_lfanew), sizeof(IMAGE_NT_HEADERS32)))
                         : nullptr;
    if (!nt || nt->Signature != IMAGE_NT_SIGNATURE)
        return {};
    const auto *sections = reinterpret_cast<const IMAGE_SECTION_HEADER *>(
        at(static_cast<std::size_t>(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
               nt->FileHeader.SizeOfOptionalHeader,
           nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER)));
    // Where an address of the loaded image lies in the file.
    auto fileOffset = [&](DWORD address) -> std::size_t {
        for (WORD i = 0; sections && i < nt->FileHeader.NumberOfSections; ++i)
            if (address >= sections[i].VirtualAddress &&
                address < sections[i].VirtualAddress + sections[i].SizeOfRawData)
                return address - sections[i].VirtualAddress + sections[i].PointerToRawData;
        return image.size();
    };
    std::vector<std::string> names;
    std::size_t entry =
        fileOffset(nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress);
    for (; const auto *import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(
               at(entry, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
         entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        if (import->Name == 0)
            break;
        const char *name = at(fileOffset(import->Name), 1);
        if (!name)
            break;
        std::string upper(
            name, strnlen(name, static_cast<std::size_t>(image.data() + image.size() - name)));
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        names.push_back(upper);
    }
    return names;
}

// A missing box gives a text that equals none of the expected ones, so the comparison fails with a
// readable message instead of reading an empty optional.
std::string seen(const std::optional<MessageBoxSeen> &box)
{
    return box ? box->caption + "|" + (box->informationIcon ? "i" : "-") + "|" + box->prompt
               : "(no box)";
}

// A launcher that a guard ends: its message, answered, and the exit code; its window never shows.
std::string endedByGuard(Win32Launcher &launcher, std::optional<DWORD> &exitCode)
{
    std::optional<MessageBoxSeen> box = launcher.waitForMessageBox();
    // Looked at while the box is still open, when the launcher is held at its message.
    EXPECT_TRUE(visibleWindowsOf(launcher.processId(), "KestrinLauncherForm1").empty());
    // The box is modal: unless it is answered, the launcher cannot go on to its exit and the wait
    // below would be in vain.
    if (box)
        launcher.answer(*box);
    exitCode = launcher.waitForExit();
    return seen(box);
}

// Launchers are locals of the test bodies, not members as in a fixture for one window, because
// some tests run several. They are therefore gone before the folder and the store are.
class Form1StartupTest : public ::testing::Test
{
protected:
    StoreSandbox store;
    ClientFolder folder;
};

TEST_F(Form1StartupTest, ASecondLauncherShowsOnlyTheSingleInstanceMessage)
{
    Win32Launcher first(folder);
    ASSERT_NE(first.waitForWindow(), nullptr);
    // In the second round both guards have cause to refuse. The expected message stays the same,
    // which pins the order: the single-instance guard speaks before the client guard.
    for (bool clientRuns : {false, true}) {
        SCOPED_TRACE(clientRuns ? "client running" : "no client");
        std::optional<ClientWindow> client;
        if (clientRuns)
            client.emplace("XKestrin Realm");
        Win32Launcher second(folder);
        std::optional<DWORD> exitCode;
        EXPECT_EQ(endedByGuard(second, exitCode), kSingleInstance);
        EXPECT_EQ(exitCode, 0u);
    }
    // A wait of 0 just asks: the first launcher must still be running after both refusals.
    EXPECT_FALSE(first.waitForExit(0));
}

TEST_F(Form1StartupTest, AWindowTitledAsTheClientWithoutRegardToCaseRefusesTheStart)
{
    struct Case {
        const char *title;
        bool refuses;
    };
    // The whole title counts, apart from case: a trailing space or a missing X is enough to let
    // the launcher start. The refusing rows must stay first, because all rows share the fixture's
    // store and a launcher that does start fills it, after which the check for an empty store
    // would fail.
    const Case cases[] = {{"xkestrin realm", true},
                          {"XKESTRIN REALM", true},
                          {"XKestrin Realm ", false},
                          {"Kestrin Realm", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("title \"") + c.title + "\"");
        ClientWindow client(c.title);
        Win32Launcher launcher(folder);
        if (c.refuses) {
            std::optional<DWORD> exitCode;
            EXPECT_EQ(endedByGuard(launcher, exitCode), kClientRunning);
            EXPECT_EQ(exitCode, 0u);
            EXPECT_FALSE(gameValues()) << "the fill ran after the guard";
        } else {
            EXPECT_NE(launcher.waitForWindow(), nullptr);
        }
    }
}

TEST_F(Form1StartupTest, TheStaleMarkerFileGoesAlsoWhenAGuardEndsTheStart)
{
    // The block ends the client window and the first launcher before the second start, which would
    // otherwise meet a guard again.
    folder.write("krReg.rgx", "stale");
    {
        ClientWindow client("XKestrin Realm");
        Win32Launcher launcher(folder);
        std::optional<DWORD> exitCode;
        EXPECT_EQ(endedByGuard(launcher, exitCode), kClientRunning);
    }
    EXPECT_FALSE(fs::exists(folder.file("krReg.rgx")));

    fs::create_directory(folder.file("krReg.rgx")); // a folder of that name is left alone
    Win32Launcher launcher(folder);
    EXPECT_NE(launcher.waitForWindow(), nullptr);
    EXPECT_TRUE(fs::is_directory(folder.file("krReg.rgx")));
}

TEST_F(Form1StartupTest, AFailureThatNothingHandlesEndsTheStartWithAMessageNamingIt)
{
    folder.write("krReg.rgx", "stale");
    // Held open without leave to delete it, as by a program that has it in use.
    HANDLE inUse = CreateFileA(folder.file("krReg.rgx").string().c_str(), GENERIC_READ,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(inUse, INVALID_HANDLE_VALUE);
    Win32Launcher launcher(folder);
    std::optional<DWORD> exitCode;
    // No guard is at work here, but the course is the same: a box, its answer, an exit without the
    // window having shown.
    std::string box = endedByGuard(launcher, exitCode);
    // Just the first line is compared whole; the lines after it carry the details of the failure.
    // Without a line break find gives npos, and substr then keeps the entire text.
    EXPECT_EQ(box.substr(0, box.find('\n')),
              "Private VKR Client Launcher|-|The launcher has to close because of a failure:");
    EXPECT_NE(box.find("DeleteFileA(\"krReg.rgx\")"), std::string::npos) << box;
    EXPECT_EQ(exitCode, 1u);
    EXPECT_FALSE(gameValues()); // the later steps did not run
    // The handle stays open until the launcher has ended, since closing it earlier would let the
    // deletion succeed.
    CloseHandle(inUse);
}

// What the window shows once the panel is loaded.
struct PanelState {
    std::string combo;
    // Names in the order panelOf asks for them, Option1 to Option6; the comparison depends on that
    // order, so expected lists must keep it.
    std::vector<std::string> selected;
    LRESULT slider1, slider2;
    bool operator==(const PanelState &) const = default;
};

// These messages carry no pointers, so they work across the process boundary, and SendMessageA
// returns once the launcher's window has answered.
PanelState panelOf(const Win32Launcher &launcher)
{
    PanelState state{textOf(launcher.control("Combo1")), {}, 0, 0};
    for (const char *name : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"})
        if (SendMessageA(launcher.control(name), BM_GETCHECK, 0, 0) == BST_CHECKED)
            state.selected.push_back(name);
    state.slider1 = SendMessageA(launcher.control("Slider1"), TBM_GETPOS, 0, 0);
    state.slider2 = SendMessageA(launcher.control("Slider2"), TBM_GETPOS, 0, 0);
    return state;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PanelState; a failed comparison then prints the fields.
void PrintTo(const PanelState &state, std::ostream *out)
{
    *out << "combo \"" << state.combo << "\", selected";
    for (const std::string &name : state.selected)
        *out << " " << name;
    *out << ", sliders " << state.slider1 << " " << state.slider2;
}

TEST_F(Form1StartupTest, ThePanelShowsWhatIsStoredAndWritesBackTheSameTexts)
{
    struct Case {
        const char *what;
        Values stored; // empty: no key
        PanelState shown;
        Values after; // empty: as stored
    };
    const Values defaults = {
        {"ColorBPP", "16"},      {"MUSIC", "OFF"},      {"WindowMode", "1"},
        {"Graphic", "3"},        {"Network", "1"},      {"ScreenSize", "0"},
        {"Version", "1871"},     {"CameraSight", "ON"}, {"CameraInvert", "false"},
        {"MotionBlur", "false"}, {"MicOption", "OFF"},
    };
    // An error text in Graphic brings on the fill although the key exists. The fill replaces
    // Graphic with "3" and adds the other defaults, while Server1 and Gamma, which have no
    // default, keep their values.
    Values errorText = {{"Graphic", "Can't Read Key"}, {"Server1", "10.0.0.1"}, {"Gamma", "7"}};
    Values filled = defaults;
    filled["Server1"] = "10.0.0.1";
    filled["Gamma"] = "7";
    const Case cases[] = {
        {"no key: the first-run fill",
         {},
         {"800x600", {"Option2", "Option3", "Option6"}, 3, 1},
         defaults},
        {"an error text in Graphic: the fill",
         errorText,
         {"800x600", {"Option2", "Option3", "Option6"}, 3, 1},
         filled},
        {"every listed text",
         {{"Graphic", "0"},
          {"Network", "3"},
          {"MUSIC", "ON"},
          {"WindowMode", "0"},
          {"ScreenSize", "2"},
          {"ColorBPP", "32"}},
         {"1280x1024", {"Option1", "Option4", "Option5"}, 0, 3},
         {}},
        {"texts outside the lists",
         {{"Graphic", "2"},
          {"Network", "fast"},
          {"Music", "On"},
          {"WindowMode", "2"},
          {"ScreenSize", "3"},
          {"ColorBPP", "24"}},
         {"800x600", {}, 2, 0},
         {}},
    };
    // For texts outside the lists, WindowMode "2" selects neither option of its pair, ScreenSize
    // "3" shows 800x600 and Network "fast" leaves its slider at 0, yet the stored texts stay as
    // they were. Graphic "2" is a valid position and is shown.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the launcher, so it outlives it: the launcher is gone before its store
        // is.
        StoreSandbox fresh;
        if (!c.stored.empty())
            writeGameValues(c.stored);
        Win32Launcher launcher(folder);
        ASSERT_NE(launcher.waitForWindow(), nullptr);
        EXPECT_EQ(panelOf(launcher), c.shown);
        EXPECT_EQ(gameValues(), c.after.empty() ? c.stored : c.after);
    }
}

TEST_F(Form1StartupTest, SliderTextsThatAreNoPositionLeaveTheSlider)
{
    // "01" and " 2" would pass a lenient number parser, and "7" and "-1" are whole numbers without
    // a place on the slider. All must leave it at 0, and none may set off the first-run fill as
    // the error text does.
    for (const char *text : {"", "   ", "1.5", "7", "-1", "01", " 2"}) {
        SCOPED_TRACE(std::string("Graphic \"") + text + "\"");
        StoreSandbox fresh;
        writeGameValues({{"Graphic", text}, {"Network", "2"}});
        Win32Launcher launcher(folder);
        ASSERT_NE(launcher.waitForWindow(), nullptr);
        EXPECT_EQ(SendMessageA(launcher.control("Slider1"), TBM_GETPOS, 0, 0), 0);
        // Network is valid, so its slider moves to 2: a bad Graphic does not stop the rest of the
        // load.
        EXPECT_EQ(SendMessageA(launcher.control("Slider2"), TBM_GETPOS, 0, 0), 2);
        EXPECT_EQ(gameValues()->at("Graphic"), text); // nothing written
    }
}

TEST_F(Form1StartupTest, ComingBackFromAnotherProgramDoesNotLoadThePanelAgain)
{
    Win32Launcher launcher(folder);
    ASSERT_NE(launcher.waitForWindow(), nullptr);
    // Written behind the launcher's back once its fill has stored Graphic "3" and the slider
    // stands at 3. From here the two differ, so a second load would show as a slider at 0.
    writeGameValues({{"Graphic", "0"}});
    ClientWindow other("another program");
    HWND otherWindow = FindWindowA(nullptr, "another program");
    for (int round = 0; round < 2; ++round) {
        // The focus has to leave first; a launcher already in front would get no new activation.
        SetForegroundWindow(otherWindow);
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == otherWindow; }));
        SetForegroundWindow(launcher.window());
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == launcher.window(); }));
        EXPECT_TRUE(launcher.handled()); // its activation taken in, Activate run
    }
    EXPECT_EQ(SendMessageA(launcher.control("Slider1"), TBM_GETPOS, 0, 0), 3);
    // The other direction: coming back does not write the panel's 3 over the stored text either.
    EXPECT_EQ(gameValues()->at("Graphic"), "0");
}

// What only the status probe and the web panes use is loaded once the window shows, not with the
// program file, whose imports all load before its first line runs: the socket library, the COM
// libraries and the control host.
TEST(Form1ProgramFileTest, ImportsNothingThatOnlyTheProbeAndThePanesUse)
{
    const std::vector<std::string> imports = importedLibraries(launcherPath());
    ASSERT_NE(std::find(imports.begin(), imports.end(), "USER32.DLL"), imports.end());
    for (const char *library :
         {"WSOCK32.DLL", "WS2_32.DLL", "OLE32.DLL", "OLEAUT32.DLL", "ATL.DLL", "COMBASE.DLL"})
        EXPECT_EQ(std::find(imports.begin(), imports.end(), library), imports.end()) << library;
}

} // namespace
