// The Win32 window as the player finds it, read from the live window of the real program: every
// control of the form's table with its class, text, place, style and frame, the tab order, the
// window's own frame, its looks (fonts, colours, pictures) and what its program file carries.
#include "Pixels.h"
#include "Win32Launcher.h"
#include "config/BuildOptions.h"
#include "tests/support/Form1Table.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using form1test::kControls;
using form1test::px;

// The Win32 class and the style bits that make each kind of the table.
struct Win32Kind {
    const char *qtKind;
    const char *windowClass;
    DWORD typeMask, type; // (style & typeMask) == type
};
const Win32Kind kKinds[] = {
    {"QGroupBox", "Button", BS_TYPEMASK, BS_GROUPBOX},
    {"QPushButton", "Button", BS_TYPEMASK, BS_PUSHBUTTON},
    {"QRadioButton", "Button", BS_TYPEMASK, BS_AUTORADIOBUTTON},
    {"QLineEdit", "Edit", ES_CENTER | WS_BORDER, ES_CENTER},
    {"QLabel", "Static", 0, 0},
    {"QSlider", "msctls_trackbar32", TBS_VERT | TBS_AUTOTICKS, TBS_HORZ | TBS_AUTOTICKS},
    {"QComboBox", "ComboBox", CBS_DROPDOWNLIST, CBS_DROPDOWN},
    {"QWidget", "KestrinPictureBox", WS_BORDER, 0},
    {"WebPane", "KestrinWebPane", 0, 0},
};

const Win32Kind &kindOf(const char *qtKind)
{
    for (const Win32Kind &kind : kKinds)
        if (std::string(kind.qtKind) == qtKind)
            return kind;
    throw std::logic_error(std::string("no Win32 kind for ") + qtKind);
}

bool isPicture(const std::string &name)
{
    return name == "Image1" || name == "Offline" || name == "Online";
}

bool isOption(const form1test::ControlRow &row)
{
    return std::string(row.kind) == "QRadioButton";
}

// The option pairs, each with the other of its pair.
std::string partnerOf(const std::string &option)
{
    const char *pairs[][2] = {
        {"Option1", "Option2"}, {"Option3", "Option4"}, {"Option5", "Option6"}};
    for (auto &pair : pairs) {
        if (option == pair[0])
            return pair[1];
        if (option == pair[1])
            return pair[0];
    }
    return "";
}

RECT onScreen(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    return rect;
}

class Form1LayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(launcher.waitForWindow(), nullptr); }
    StoreSandbox store;
    ClientFolder folder;
    Win32Launcher launcher{folder};

    // Frames, labels, pictures and picture boxes take no focus. Of an option pair where one is
    // selected, as the panel load leaves them, only the selected one is a tab stop: the arrow
    // keys move within the pair, as the platform's option groups work.
    bool takesTab(const form1test::ControlRow &row) const
    {
        std::string kind = row.kind;
        if (row.tabIndex < 0 || kind == "QGroupBox" || kind == "QWidget" || kind == "QLabel")
            return false;
        if (!isOption(row))
            return true;
        return checked(row.name) || !checked(partnerOf(row.name));
    }
    bool checked(const std::string &name) const
    {
        return SendMessageA(launcher.control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
};

TEST_F(Form1LayoutTest, ControlsMatchTheTable)
{
    for (const form1test::ControlRow &row : kControls) {
        SCOPED_TRACE(row.name);
        HWND control = launcher.control(row.name);
        ASSERT_NE(control, nullptr);
        const Win32Kind &kind = kindOf(row.kind);
        EXPECT_STRCASEEQ(classOf(control).c_str(), kind.windowClass);
        LONG style = GetWindowLongA(control, GWL_STYLE);
        EXPECT_EQ(style & kind.typeMask, static_cast<LONG>(kind.type));
        if (isPicture(row.name)) {
            EXPECT_EQ(style & SS_TYPEMASK, SS_BITMAP);
        }
        EXPECT_EQ(launcher.nameOf(GetParent(control)), row.container);
        std::string text = std::string(row.kind) == "QLineEdit" ? build::ServerAddress : row.text;
        EXPECT_EQ(textOf(control), text);
        RECT rect = rectInParent(control);
        EXPECT_EQ(rect.left, px(row.left));
        EXPECT_EQ(rect.top, px(row.top));
        EXPECT_EQ(rect.right - rect.left, px(row.width));
        EXPECT_EQ(rect.bottom - rect.top, px(row.height));
        EXPECT_EQ((style & WS_TABSTOP) != 0, takesTab(row));
    }
}

TEST_F(Form1LayoutTest, TabMovesThroughTheControlsInTabIndexOrder)
{
    std::vector<std::pair<int, std::string>> order;
    for (const form1test::ControlRow &row : kControls)
        if (takesTab(row))
            order.emplace_back(row.tabIndex, row.name);
    std::sort(order.begin(), order.end());
    std::vector<std::string> expected;
    for (const auto &[index, name] : order)
        expected.push_back(name);
    ASSERT_EQ(expected.size(), 16u); // 19 that take focus, less the unselected option of each pair

    ASSERT_TRUE(launcher.activate());
    std::vector<std::string> visited;
    // From the first focus, the first stop, round the chain and back to it.
    for (std::size_t i = 0; i <= expected.size(); ++i) {
        if (i > 0)
            pressKey(VK_TAB); // returns once the launcher has handled it
        HWND focus = launcher.focus();
        while (focus && launcher.nameOf(focus).empty()) // the combo's text part, a pane's page
            focus = GetParent(focus);
        visited.push_back(launcher.nameOf(focus));
    }
    expected.push_back(expected.front()); // round again
    EXPECT_EQ(visited, expected);
}

TEST_F(Form1LayoutTest, WindowIsFixedCentredAndCarriesItsIconsManifestAndVersion)
{
    HWND window = launcher.window();
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "VellKR Client Launcher   ");
    LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 535);
    EXPECT_EQ(client.bottom, 599);
    RECT frame, work;
    GetWindowRect(window, &frame);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 2);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 2);

    HMODULE program = LoadLibraryExA(launcherPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    auto resource = [&](LPCSTR type, LPCSTR name) {
        HRSRC found = FindResourceA(program, name, type);
        if (!found)
            return std::string();
        return std::string(static_cast<const char *>(LockResource(LoadResource(program, found))),
                           SizeofResource(program, found));
    };
    // Icon groups: the program file's, one 32 x 32 image in 256 colours; the window's (its class
    // icon, which Wine does not show to other processes), five.
    struct IconEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bits;
        DWORD bytes;
        WORD id;
    };
    auto icons = [&](int group) {
        std::string data = resource(RT_GROUP_ICON, MAKEINTRESOURCEA(group));
        std::vector<std::string> sizes;
        for (std::size_t at = 6; at + 14 <= data.size(); at += 14) {
            IconEntry entry;
            memcpy(&entry, data.data() + at, 14);
            sizes.push_back(std::to_string(entry.width) + "x" + std::to_string(entry.height) + "x" +
                            std::to_string(entry.bits));
        }
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    };
    EXPECT_EQ(icons(1), std::vector<std::string>{"32x32x8"});
    EXPECT_EQ(icons(2),
              (std::vector<std::string>{"16x16x4", "16x16x8", "32x32x32", "32x32x4", "32x32x8"}));
    std::string manifest = resource(RT_MANIFEST, MAKEINTRESOURCEA(1));
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("processorArchitecture=\"X86\" publicKeyToken=\"6595b64144ccf1df\" "
                            "language=\"*\""),
              std::string::npos);
    FreeLibrary(program);

    DWORD ignored = 0, size = GetFileVersionInfoSizeA(launcherPath().c_str(), &ignored);
    std::vector<char> version(size);
    ASSERT_TRUE(GetFileVersionInfoA(launcherPath().c_str(), 0, size, version.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(version.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00050000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00050000u);
    char *text = nullptr;
    ASSERT_TRUE(VerQueryValueA(version.data(), "\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<void **>(&text), &length));
    EXPECT_STREQ(text, "5.00");
    ASSERT_TRUE(VerQueryValueA(version.data(), "\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void **>(&text), &length));
    EXPECT_STREQ(text, "5.00");
}

TEST_F(Form1LayoutTest, StartStateOfPicturesOptionsSlidersAndCombo)
{
    EXPECT_TRUE(IsWindowVisible(launcher.control("Image1")));
    EXPECT_FALSE(IsWindowVisible(launcher.control("Offline")));
    EXPECT_FALSE(IsWindowVisible(launcher.control("Online")));
    for (const char *name : {"Slider1", "Slider2"}) {
        HWND slider = launcher.control(name);
        EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), 0) << name;
        EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 3) << name;
        EXPECT_EQ(SendMessageA(slider, TBM_GETNUMTICS, 0, 0), 4) << name;
    }
    HWND combo = launcher.control("Combo1");
    ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    const char *items[] = {"800x600", "1024x768", "1280x1024"};
    for (int i = 0; i < 3; ++i) {
        char item[32] = {};
        ASSERT_LT(SendMessageA(combo, CB_GETLBTEXTLEN, i, 0), 32);
        // The item's text crosses the process boundary only through WM_GETTEXT-like calls; its
        // length tells the items apart here and the list test reads the chosen ones.
        EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, i, 0),
                  static_cast<LRESULT>(strlen(items[i])));
        (void)item;
    }
    HWND address = launcher.control("Text1");
    EXPECT_EQ(SendMessageA(address, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE); // no length limit
}

TEST_F(Form1LayoutTest, EnterAndEscapePressNothing)
{
    auto before = gameValues();
    ASSERT_TRUE(launcher.activate());
    for (int i = 0; i < 17; ++i) {
        pressKey(VK_TAB);
        pressKey(VK_RETURN);
        pressKey(VK_ESCAPE);
    }
    // Each key returned once the launcher had handled it: a box or an end would be there now.
    EXPECT_TRUE(launcher.handled());
    EXPECT_FALSE(launcher.waitForMessageBox(0)) << "a button was pressed";
    EXPECT_FALSE(launcher.waitForExit(0)) << "Exit was pressed";
    EXPECT_EQ(gameValues(), before);
}

TEST_F(Form1LayoutTest, FontsColoursAndPicturesOnTheScreen)
{
    ASSERT_TRUE(launcher.activate());
    // The focus, and its mark, in the combo's text part, whose ink is not measured.
    RECT combo = onScreen(launcher.control("Combo1"));
    clickAt({combo.left + 10, (combo.top + combo.bottom) / 2}); // returns once handled
    ASSERT_TRUE(launcher.painted());
    // Each text is in the form's font, bold where the table says so: its ink is nearer to that
    // of the same text drawn bold than drawn regular, or the other way round. The ink of an
    // option starts after its round box; a frame's is its caption's.
    for (const form1test::ControlRow &row : kControls) {
        std::string kind = row.kind;
        if (!*row.text || kind == "QComboBox" || kind == "QLineEdit")
            continue;
        SCOPED_TRACE(row.name);
        RECT area = onScreen(launcher.control(row.name));
        if (kind == "QGroupBox")
            area.bottom = area.top + 13;
        int live = Pixels::of(area).ink(kind == "QRadioButton" ? 16 : 0);
        COLORREF colour = kind == "QGroupBox" && row.name != std::string("Frame1")
                              ? RGB(128, 0, 128)
                              : RGB(0, 0, 0);
        int regular = Pixels::text(row.text, false, colour).ink();
        int bold = Pixels::text(row.text, true, colour).ink();
        ASSERT_NE(regular, bold);
        EXPECT_EQ(std::abs(live - bold) < std::abs(live - regular), row.bold)
            << "ink " << live << ", regular " << regular << ", bold " << bold;
    }

    const COLORREF purple = RGB(128, 0, 128), red = RGB(255, 0, 0);
    for (const char *frame : {"Frame2", "Frame3", "Frame4", "Frame5", "Frame6", "Frame7", "Frame8"})
        EXPECT_GT(Pixels::of(onScreen(launcher.control(frame))).count(purple), 40) << frame;
    EXPECT_EQ(Pixels::of(onScreen(launcher.control("Frame1"))).count(purple), 0);
    EXPECT_EQ(Pixels::of(onScreen(launcher.control("Label2"))).count(purple), 0);
    EXPECT_GT(Pixels::of(onScreen(launcher.control("Text1"))).count(red), 40);
    EXPECT_GT(Pixels::of(onScreen(launcher.control("Option1"))).count(RGB(0, 0, 0)), 10);

    // The prompt picture, drawn at its own size: a blue banner.
    Pixels prompt = Pixels::of(onScreen(launcher.control("Image1")));
    int blue = 0;
    for (COLORREF c : prompt.colours)
        blue += GetBValue(c) > GetRValue(c) + 40;
    EXPECT_GT(blue, static_cast<int>(prompt.colours.size()) * 6 / 10);
}

} // namespace
