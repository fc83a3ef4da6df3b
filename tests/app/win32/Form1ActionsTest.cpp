// The Win32 window driven as the player drives it, with real clicks and keys on the live window of
// the real program: the settings panel's controls, the sound buttons, Play, Exit and the close box.
// The values are read back from the registry in the 32-bit view the client reads. The game client
// is the Windows stand-in client, a real program; a real game client is beyond this machine.
#include "Pixels.h"
#include "Win32Launcher.h"
#include "config/BuildOptions.h"
#include "tests/support/LockedEntry.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

using Values = std::map<std::string, std::string>;

const Values kDefaults = {
    {"ColorBPP", "16"},        {"MUSIC", "OFF"},        {"WindowMode", "1"},  {"Graphic", "3"},
    {"Network", "1"},          {"ScreenSize", "0"},     {"Version", "1871"},  {"CameraSight", "ON"},
    {"CameraInvert", "false"}, {"MotionBlur", "false"}, {"MicOption", "OFF"},
};

bool valueBecomes(const std::string &name, const std::string &text)
{
    return waitUntil([&] { return gameValue(name) == text; });
}

bool textBecomes(HWND control, const std::string &text)
{
    return waitUntil([&] { return textOf(control) == text; });
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Form1ActionsTest : public ::testing::Test
{
protected:
    void start(const std::map<std::string, std::string> &environment = {})
    {
        launcher = std::make_unique<Win32Launcher>(folder, environment);
        ASSERT_NE(launcher->waitForWindow(), nullptr);
        ASSERT_TRUE(launcher->activate());
    }
    HWND control(const char *name) { return launcher->control(name); }
    // Answers the box the launcher shows: its caption, icon ("i" or "-") and prompt.
    std::string answerBox()
    {
        std::optional<MessageBoxSeen> box = launcher->waitForMessageBox();
        if (!box)
            return "(no box)";
        launcher->answer(*box);
        EXPECT_TRUE(waitUntil([&] { return !IsWindow(box->window); })) << "the box stayed";
        // The handler that showed the box has gone on from it to its end.
        EXPECT_TRUE(launcher->handled());
        const char *icon = box->warningIcon ? "w" : box->informationIcon ? "i" : "-";
        return box->caption + "|" + icon + "|" + box->prompt;
    }
    // Replaces the address box's text by typing, as the player would.
    void typeAddress(const std::string &text)
    {
        HWND box = control("Text1");
        clickCentre(box);
        ASSERT_TRUE(launcher->waitForFocus(box));
        pressKey(VK_END);
        for (int i = 0; i < 24; ++i)
            pressKey(VK_BACK);
        ASSERT_TRUE(textBecomes(box, ""));
        typeText(text);
        ASSERT_TRUE(textBecomes(box, text));
    }

    StoreSandbox store;
    ClientFolder folder;
    std::unique_ptr<Win32Launcher> launcher;
};

TEST_F(Form1ActionsTest, AnOptionWritesWhenItBecomesSelected)
{
    start();
    ASSERT_EQ(gameValues(), kDefaults); // the first-run fill, loaded back unchanged
    clickCentre(control("Option5"));
    EXPECT_TRUE(valueBecomes("ColorBPP", "32"));
    EXPECT_EQ(SendMessageA(control("Option6"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    clickCentre(control("Option1"));
    clickCentre(control("Option4"));
    EXPECT_TRUE(valueBecomes("MUSIC", "ON"));
    EXPECT_TRUE(valueBecomes("WindowMode", "0"));
    EXPECT_EQ(SendMessageA(control("Option5"), BM_GETCHECK, 0, 0), BST_CHECKED); // its own pair
    // A click on the option that is selected already writes nothing (clickCentre returns once
    // the launcher has handled the click).
    writeGameValues({{"MUSIC", "changed elsewhere"}});
    clickCentre(control("Option1"));
    EXPECT_EQ(gameValue("MUSIC"), "changed elsewhere");
}

TEST_F(Form1ActionsTest, ASliderWritesEachFinishedMove)
{
    start();
    HWND slider = control("Slider1");
    ASSERT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 3);
    RECT rect;
    GetWindowRect(slider, &rect);
    POINT channelLeft{rect.left + (rect.right - rect.left) / 4, rect.top + 6};
    clickAt(channelLeft); // a click on the channel moves one page towards it
    EXPECT_TRUE(valueBecomes("Graphic", "2"));
    clickAt(channelLeft);
    EXPECT_TRUE(valueBecomes("Graphic", "1"));
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 1);
    ASSERT_TRUE(launcher->waitForFocus(slider));
    pressKey(VK_RIGHT);
    EXPECT_TRUE(valueBecomes("Graphic", "2"));
    pressKey(VK_HOME);
    EXPECT_TRUE(valueBecomes("Graphic", "0"));
    EXPECT_EQ(gameValue("Network"), "1");
}

// The thumb's middle: the columns where the slider's drawing is tallest.
POINT thumbOf(HWND slider)
{
    RECT rect;
    GetWindowRect(slider, &rect);
    Pixels pixels = Pixels::of(rect);
    COLORREF face = pixels.colours[0];
    std::vector<int> heights(static_cast<std::size_t>(pixels.width));
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            heights[x] += pixels.colours[static_cast<std::size_t>(y * pixels.width + x)] != face;
    int tallest = *std::max_element(heights.begin(), heights.end());
    int first = -1, last = -1;
    for (int x = 0; x < pixels.width; ++x)
        if (heights[x] >= tallest - 1) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {rect.left + (first + last) / 2, rect.top + pixels.height / 3};
}

TEST_F(Form1ActionsTest, ADraggedThumbWritesOnlyWhenReleased)
{
    start();
    HWND slider = control("Slider1");
    ASSERT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 3);
    POINT thumb = thumbOf(slider);
    RECT rect;
    GetWindowRect(slider, &rect);
    INPUT press{}, release{};
    press.type = release.type = INPUT_MOUSE;
    auto at = [&](INPUT input, POINT point, DWORD flags) {
        input.mi.dx = MulDiv(point.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
        input.mi.dy = MulDiv(point.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
        input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
        SendInput(1, &input, sizeof input);
        EXPECT_TRUE(launcher->handled()); // each step taken in before the next and the reads
    };
    at(press, thumb, 0);
    at(press, thumb, MOUSEEVENTF_LEFTDOWN);
    for (LONG x = thumb.x; x >= rect.left; x -= 6) {
        at(press, {x, thumb.y}, 0);
        EXPECT_EQ(gameValue("Graphic"), "3") << "written while dragging, at " << x - rect.left;
    }
    EXPECT_LT(SendMessageA(slider, TBM_GETPOS, 0, 0), 3) << "the thumb did not follow";
    at(release, {rect.left, thumb.y}, MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(valueBecomes("Graphic", "0"));
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 0);
}

TEST_F(Form1ActionsTest, ChoosingFromTheComboListWritesAndTypingWritesNothing)
{
    start();
    HWND combo = control("Combo1");
    RECT box;
    GetWindowRect(combo, &box);
    clickAt({box.right - 8, (box.top + box.bottom) / 2}); // the drop-down button
    ASSERT_TRUE(waitUntil([&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
    std::vector<HWND> lists;
    ASSERT_TRUE(waitUntil([&] {
        lists = visibleWindowsOf(launcher->processId(), "ComboLBox");
        return lists.size() == 1;
    })) << lists.size()
        << " lists";
    RECT list;
    GetWindowRect(lists.front(), &list);
    int itemHeight = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
    clickAt({(list.left + list.right) / 2, list.top + 2 + itemHeight * 5 / 2}); // "1280x1024"
    EXPECT_TRUE(valueBecomes("ScreenSize", "2"));
    EXPECT_TRUE(textBecomes(combo, "1280x1024"));

    // Typing into the text part changes the text and chooses nothing, Enter included (each key
    // returns once the launcher has handled it).
    clickAt({box.left + 10, (box.top + box.bottom) / 2});
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_TRUE(launcher->waitForFocus(edit));
    pressKey(VK_END);
    for (int i = 0; i < 9; ++i)
        pressKey(VK_BACK);
    ASSERT_TRUE(textBecomes(combo, ""));
    typeText("1024x768");
    pressKey(VK_RETURN);
    EXPECT_TRUE(textBecomes(combo, "1024x768"));
    EXPECT_EQ(gameValue("ScreenSize"), "2");
}

TEST_F(Form1ActionsTest, SoundButtonsRenameAndTellWhenAllWent)
{
    fs::create_directories(folder.file("StartImage/Opening"));
    folder.write("StartImage/Opening/Intro.wav", "intro");
    fs::create_directory(folder.file("wav"));
    start();
    for (int press = 0; press < 2; ++press) { // the second has nothing left to rename
        clickCentre(control("Command1"));
        EXPECT_EQ(answerBox(), "vKR Sound Remover|i|All sounds has been disabled");
    }
    EXPECT_EQ(readFile(folder.file("StartImage/Opening/Intro1.wav")), "intro");
    EXPECT_TRUE(fs::is_directory(folder.file("wav1")));
    clickCentre(control("Command7"));
    EXPECT_EQ(answerBox(), "vKR Sound Remover|i|All sounds has been turned on");
    EXPECT_EQ(readFile(folder.file("StartImage/Opening/Intro.wav")), "intro");
    EXPECT_TRUE(fs::is_directory(folder.file("wav")));
    EXPECT_FALSE(launcher->waitForExit(0));
}

// What the buttons could not rename is named in one box with the warning icon, and the rest is
// renamed: an immutable file, a folder that cannot be written (immutable too: Wine runs as root
// here, whose rights pass over permission bits) and a row whose two names both exist.
TEST_F(Form1ActionsTest, SoundButtonsNameWhatTheyCouldNotRename)
{
    fs::create_directories(folder.file("StartImage/Opening"));
    fs::create_directories(folder.file("StartImage/login"));
    fs::create_directories(folder.file("image/Sinimage/Sound"));
    fs::create_directory(folder.file("wav"));
    fs::create_directory(folder.file("wav1"));
    folder.write("StartImage/Opening/Intro.wav", "intro");
    folder.write("StartImage/login/CharacterSelect.wav", "select");
    LockedEntry lockedFile(folder.file("StartImage/Opening/Intro.wav"));
    LockedEntry lockedFolder(folder.file("StartImage/login"));
    if (!lockedFile.held() || !lockedFolder.held())
        GTEST_SKIP() << "locking a file needs Wine run by root on a file system that keeps the "
                        "immutable flag";
    // The system's own words, as a clause: Windows says "Access is denied.", Wine "Access denied."
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ERROR_ACCESS_DENIED, 0, text, sizeof text, nullptr);
    std::string denied = text;
    denied.erase(denied.find_last_not_of(". \r\n") + 1);
    denied[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(denied[0])));
    start();
    clickCentre(control("Command1"));
    EXPECT_EQ(answerBox(), "vKR Sound Remover|w|Some sounds could not be turned off. These were "
                           "not renamed:\n\nStartImage\\Opening\\Intro.wav: " +
                               denied + "\nStartImage\\login\\CharacterSelect.wav: " + denied +
                               "\nwav: wav1 exists as well, and both were left as they "
                               "are\n\nEverything else has been turned off.");
    EXPECT_TRUE(fs::is_directory(folder.file("image/Sinimage/Sound1")));
    EXPECT_EQ(readFile(folder.file("StartImage/Opening/Intro.wav")), "intro");
    EXPECT_EQ(readFile(folder.file("StartImage/login/CharacterSelect.wav")), "select");

    clickCentre(control("Command7")); // what never moved is no failure now
    EXPECT_EQ(answerBox(), "vKR Sound Remover|w|Some sounds could not be turned on. These were "
                           "not renamed:\n\nwav1: wav exists as well, and both were left as "
                           "they are\n\nEverything else has been turned on.");
    EXPECT_TRUE(fs::is_directory(folder.file("image/Sinimage/Sound")));
    EXPECT_FALSE(launcher->waitForExit(0));
}

TEST_F(Form1ActionsTest, PlayWithoutTheClientTellsEachTimeAndChangesNothing)
{
    fs::create_directory(folder.file("VKR.exe")); // a folder is no client
    start();
    for (int press = 0; press < 2; ++press) {
        clickCentre(control("Command4"));
        EXPECT_EQ(answerBox(),
                  "VKRSrv Kestrin Realm Launcher|i|Run Launcher from vKR client folder");
    }
    EXPECT_EQ(gameValues(), kDefaults);
    EXPECT_FALSE(launcher->waitForExit(0));
}

TEST_F(Form1ActionsTest, PlayWritesTheBoxAsItStandsAndStartsTheClientMaximised)
{
    for (const std::string address : {"10.1.2.3", "", "not an address"}) {
        SCOPED_TRACE("\"" + address + "\"");
        fs::remove(folder.file("VKR.exe"));
        folder.addStandInClient();
        fs::path report = folder.file("standin-report.txt");
        fs::remove(report);
        start({{"KRL_STANDIN_REPORT", report.string()}, {"KRL_STANDIN_EXIT_MS", "0"}});
        typeAddress(address);
        ASSERT_EQ(textOf(control("Text1")), address);
        clickCentre(control("Command4"));
        EXPECT_EQ(launcher->waitForExit(), 0u);
        std::string lines = folder.standInReport("standin-report.txt");
        ASSERT_FALSE(lines.empty());
        for (const char *server : {"Server1=", "Server2=", "Server3="})
            EXPECT_NE(lines.find(server + address + "\n"), std::string::npos) << lines;
        EXPECT_NE(lines.find("show=3\n"), std::string::npos) << lines;
        EXPECT_NE(lines.find("cwd=" + folder.path().string()), std::string::npos) << lines;
        EXPECT_EQ(gameValue("Server1"), address);
    }
}

// The game key with the right to set values taken away from everyone (a deny entry before the
// grant), as a key whose rights the player lacks, for example under Program Files without
// virtualisation; the key's own rights come back when the object goes.
class KeyWithoutSetValue
{
public:
    KeyWithoutSetValue()
    {
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Halvane Studios\\KestrinRealm", 0,
                          READ_CONTROL | WRITE_DAC | KEY_WOW64_32KEY, &key_))
            return;
        DWORD size = 0;
        RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
        old_.resize(size);
        if (RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, old_.data(), &size))
            return;
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
        std::vector<BYTE> acl(256);
        auto *list = reinterpret_cast<PACL>(acl.data());
        SECURITY_DESCRIPTOR descriptor;
        taken_ =
            InitializeAcl(list, DWORD(acl.size()), ACL_REVISION) &&
            AddAccessDeniedAce(list, ACL_REVISION, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, everyone) &&
            AddAccessAllowedAce(list, ACL_REVISION, KEY_ALL_ACCESS, everyone) &&
            InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) &&
            RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &descriptor) == 0;
        FreeSid(everyone);
    }
    ~KeyWithoutSetValue()
    {
        if (taken_)
            RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, old_.data());
        if (key_)
            RegCloseKey(key_);
    }
    bool taken() const { return taken_; }

private:
    HKEY key_ = nullptr;
    std::vector<BYTE> old_;
    bool taken_ = false;
};

// Where the game key cannot be written, whatever the reason: start-up says so once, the first
// change that cannot be stored says why, and Play says so and starts no client.
TEST_F(Form1ActionsTest, AKeyThatCannotBeWrittenIsToldAndPlayStartsNoClient)
{
    writeGameValues(kDefaults);
    folder.addStandInClient();
    const fs::path report = folder.file("standin-report.txt");
    KeyWithoutSetValue rightsTaken;
    ASSERT_TRUE(rightsTaken.taken());
    HKEY probe;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Halvane Studios\\KestrinRealm", 0,
                            KEY_WRITE | KEY_WOW64_32KEY, &probe),
              ERROR_ACCESS_DENIED)
        << "Wine does not hold the key's rights";
    launcher = std::make_unique<Win32Launcher>(
        folder, std::map<std::string, std::string>{{"KRL_STANDIN_REPORT", report.string()}});
    const std::string atStart = answerBox();
    EXPECT_EQ(atStart.substr(0, atStart.find('\n')),
              "Private VKR Client Launcher|-|The game's settings cannot be stored. The launcher "
              "shows the settings it can read, but what is changed here is not kept, and the "
              "game cannot be started from here.");
    EXPECT_NE(atStart.find("Access is denied"), std::string::npos) << atStart;
    // The key as regedit shows it to this 32-bit program in Wine's 64-bit prefix, in lines that
    // a box cannot break inside a name, and what to do.
    EXPECT_NE(atStart.find("(error 5)\nThe key, as regedit shows it:\n"
                           "HKEY_LOCAL_MACHINE\\SOFTWARE\\\nWOW6432Node\\Halvane "
                           "Studios\\\nKestrinRealm\n\n"
                           "Start the launcher the same way as you start the game client (with "
                           "the same account, and both as administrator or neither), and see "
                           "README.txt."),
              std::string::npos)
        << atStart;
    ASSERT_NE(launcher->waitForWindow(), nullptr);
    ASSERT_TRUE(launcher->activate());
    EXPECT_EQ(SendMessageA(control("Option2"), BM_GETCHECK, 0, 0), BST_CHECKED); // read

    clickCentre(control("Option1"));
    const std::string change = answerBox();
    EXPECT_EQ(change.substr(0, change.find('\n')),
              "Private VKR Client Launcher|-|This change cannot be stored, so the game will not "
              "see it.");
    clickCentre(control("Option4"));
    EXPECT_EQ(SendMessageA(control("Option4"), BM_GETCHECK, 0, 0), BST_CHECKED);

    clickCentre(control("Command4")); // the second change told nothing: Play's box comes next
    const std::string play = answerBox();
    EXPECT_EQ(play.substr(0, play.find('\n')),
              "Private VKR Client Launcher|-|The server's address could not be written into the "
              "game's settings (Server1), so the game was not started: it would connect to "
              "another server.");
    EXPECT_NE(play.find("(error 5)"), std::string::npos) << play;
    EXPECT_FALSE(launcher->waitForExit(500)); // the launcher stays
    EXPECT_FALSE(fs::exists(report));         // and no client ran
    EXPECT_EQ(gameValues(), kDefaults);
}

// Wine's web browser control left out for the launcher, as a system without one: the program's
// own DLL overrides in Wine's registry, removed again when the object goes.
class BrowserControlLeftOut
{
public:
    BrowserControlLeftOut()
    {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr))
            return;
        for (const char *library : {"ieframe", "shdocvw"})
            RegSetValueExA(key, library, 0, REG_SZ, reinterpret_cast<const BYTE *>(""), 1);
        RegCloseKey(key);
    }
    ~BrowserControlLeftOut() { RegDeleteTreeA(HKEY_CURRENT_USER, kKey); }

private:
    static constexpr const char *kKey =
        "Software\\Wine\\AppDefaults\\kestrin-launcher.exe\\DllOverrides";
};

// Without the system's web browser control each pane shows a short text in place of its page, no
// message comes, and Play works.
TEST_F(Form1ActionsTest, WithoutTheBrowserControlThePanesSaySoAndPlayStillWorks)
{
    BrowserControlLeftOut leftOut;
    folder.addStandInClient();
    const fs::path report = folder.file("standin-report.txt");
    start({{"KRL_STANDIN_REPORT", report.string()}, {"KRL_STANDIN_EXIT_MS", "0"}});
    auto paneText = [&](const char *pane) {
        std::string text;
        waitUntil([&] {
            for (HWND child = GetWindow(control(pane), GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT))
                if (IsWindowVisible(child))
                    text = textOf(child);
            return !text.empty();
        });
        return text;
    };
    for (const char *pane : {"Account", "ThongBao"})
        EXPECT_EQ(paneText(pane), "This page cannot be shown here: the system's web browser "
                                  "control is not available. \"Home Page\" opens the site in the "
                                  "web browser.")
            << pane;
    EXPECT_FALSE(launcher->waitForMessageBox(300));
    typeAddress("10.1.2.3");
    clickCentre(control("Command4"));
    EXPECT_EQ(launcher->waitForExit(), 0u);
    EXPECT_NE(folder.standInReport("standin-report.txt").find("Server1=10.1.2.3\n"),
              std::string::npos);
}

TEST_F(Form1ActionsTest, AClientThatCannotStartEndsTheLauncherWithAMessageNamingIt)
{
    folder.write("VKR.exe", "not a program");
    start();
    clickCentre(control("Command4"));
    std::string box = answerBox();
    EXPECT_EQ(box.substr(0, box.find('\n')),
              "Private VKR Client Launcher|-|The launcher has to close because of a failure:");
    EXPECT_NE(box.find("CreateProcessA(\"VKR.exe\")"), std::string::npos) << box;
    EXPECT_EQ(launcher->waitForExit(), 1u);
    EXPECT_EQ(gameValue("Server2"), build::ServerAddress); // written before the start failed
}

TEST_F(Form1ActionsTest, ExitAndTheCloseBoxEndTheLauncherWritingNothing)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Exit");
        start();
        Values before = *gameValues();
        if (closeBox)
            PostMessageA(launcher->window(), WM_SYSCOMMAND, SC_CLOSE, 0); // what the box sends
        else
            clickCentre(control("Command5"));
        EXPECT_EQ(launcher->waitForExit(), 0u);
        EXPECT_EQ(gameValues(), before);
    }
}

} // namespace
