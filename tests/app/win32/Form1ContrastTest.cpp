// The Win32 window's texts under the high-contrast schemes as Windows sets them for the user
// (HKCU\Control Panel\Colors, which Wine reads as a program starts), measured on the screen:
// every text, the address among them, stands at 4.5:1 or better on what it is drawn on. Wine
// reports the high-contrast mode as off whatever the scheme, so these are the cases where the
// form tells the scheme by its colours. And the window takes up colours that change while it
// runs.
#include "Pixels.h"
#include "Win32Launcher.h"
#include "WitnessHook.h"
#include "app/core/Contrast.h"
#include "app/win32/Form1Controls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

namespace
{

constexpr const char *kColoursKey = "Control Panel\\Colors";
constexpr const char *kSessionColoursKey =
    "Software\\Wine\\Temporary System Parameters\\Control Panel\\Colors";

// The user's colour scheme set from a .reg file of tests/support, value by value as Windows sets
// a scheme; the values that were there are put back when the object goes.
class ColourScheme
{
public:
    explicit ColourScheme(const std::string &name = {})
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kColoursKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            char valueName[256], data[256];
            for (DWORD index = 0;; ++index) {
                DWORD nameSize = sizeof valueName, dataSize = sizeof data, type = 0;
                if (RegEnumValueA(key, index, valueName, &nameSize, nullptr, &type,
                                  reinterpret_cast<BYTE *>(data), &dataSize) != ERROR_SUCCESS)
                    break;
                if (type == REG_SZ)
                    saved_[valueName] = std::string(data, strnlen(data, dataSize));
            }
            RegCloseKey(key);
        }
        if (name.empty())
            return;
        std::string path = std::string("Z:") + KRL_COLOUR_SCHEMES_DIR + "/colours-" + name + ".reg";
        for (char &c : path)
            if (c == '/')
                c = '\\';
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) {
            std::size_t equals = line.find("\"=\"");
            if (line.empty() || line[0] != '"' || equals == std::string::npos)
                continue;
            std::size_t end = line.rfind('"');
            set(line.substr(1, equals - 1), line.substr(equals + 3, end - equals - 3));
            ++values_;
        }
    }
    ~ColourScheme()
    {
        for (const auto &[valueName, text] : saved_)
            set(valueName, text);
        // SetSysColors keeps what it sets in Wine's key for the session, where every program
        // started later takes it before the user's scheme: a later test's scheme would not be
        // seen while this wineserver runs.
        HKEY session;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSessionColoursKey, 0, KEY_SET_VALUE, &session) ==
            ERROR_SUCCESS) {
            for (const auto &entry : saved_)
                RegDeleteValueA(session, entry.first.c_str());
            RegCloseKey(session);
        }
    }
    int values() const { return values_; }
    // A colour as the registry held it before, "r g b".
    COLORREF saved(const std::string &valueName) const
    {
        auto found = saved_.find(valueName);
        int red = 0, green = 0, blue = 0;
        if (found != saved_.end())
            std::sscanf(found->second.c_str(), "%d %d %d", &red, &green, &blue);
        return RGB(red, green, blue);
    }

private:
    static void set(const std::string &valueName, const std::string &text)
    {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kColoursKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExA(key, valueName.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }
    std::map<std::string, std::string> saved_;
    int values_ = 0;
};

// A text on the screen: the colour it is drawn on (the commonest in its place), its ink (the
// commonest of the others) and how many pixels of ink there are.
struct Ink {
    COLORREF ground = 0, ink = 0;
    int pixels = 0;
    double contrast() const
    {
        auto rgb = [](COLORREF c) { return app::Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}; };
        return app::ContrastRatio(rgb(ink), rgb(ground));
    }
};

Ink inkIn(const RECT &area)
{
    std::map<COLORREF, int> counts;
    for (COLORREF colour : Pixels::of(area).colours)
        ++counts[colour];
    Ink found;
    int groundCount = 0;
    for (const auto &[colour, count] : counts)
        if (count > groundCount)
            found.ground = colour, groundCount = count;
    for (const auto &[colour, count] : counts)
        if (colour != found.ground && count > found.pixels)
            found.ink = colour, found.pixels = count;
    return found;
}

int captionWidth(const char *text)
{
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             form1::kFontFamily);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE extent{};
    GetTextExtentPoint32A(screen, text, lstrlenA(text), &extent);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return extent.cx;
}

// Where a control's text is drawn, on the screen, apart from its edges and glyphs: a frame's
// caption, an option's words after its round box, a button's face inside its edge, a combo's
// text part. Nothing for a control without a text of its own.
bool textArea(const Win32Launcher &launcher, int index, RECT &area)
{
    const form1::ControlSpec &spec = form1::kControls[index];
    HWND control = launcher.control(spec.name);
    GetWindowRect(control, &area);
    switch (spec.kind) {
    case form1::Kind::Frame:
        area.bottom = area.top + 13;
        area.left += 10;
        area.right = std::min(area.right - 10, area.left + captionWidth(spec.text) - 2);
        return true;
    case form1::Kind::Option:
        area.left += 16;
        return true;
    case form1::Kind::Button:
        InflateRect(&area, -4, -4);
        return true;
    case form1::Kind::Combo:
        GetWindowRect(GetWindow(control, GW_CHILD), &area);
        return true;
    case form1::Kind::Label:
    case form1::Kind::TextBox:
        return true;
    default:
        return false;
    }
}

class Form1ContrastTest : public ::testing::Test
{
protected:
    void start()
    {
        launcher = std::make_unique<Win32Launcher>(folder);
        ASSERT_NE(launcher->waitForWindow(), nullptr);
        ASSERT_TRUE(launcher->activate());
        ASSERT_TRUE(launcher->painted());
    }
    Ink inkOf(const char *name)
    {
        for (int index = 0; index < form1::ControlCount; ++index) {
            RECT area;
            if (form1::kControls[index].name == std::string(name) &&
                textArea(*launcher, index, area))
                return inkIn(area);
        }
        ADD_FAILURE() << name << " has no text";
        return {};
    }
    // What the screen shows of some texts, for a failure's message: a caption in purple or in the
    // button text tells which colours the launcher decided on.
    std::string stateOf(std::initializer_list<const char *> names)
    {
        char line[160];
        std::string state;
        for (const char *name : names) {
            Ink ink = inkOf(name);
            std::snprintf(line, sizeof line, "%s: ink %06lx on %06lx (%d pixels); ", name,
                          static_cast<unsigned long>(ink.ink),
                          static_cast<unsigned long>(ink.ground), ink.pixels);
            state += line;
        }
        return state;
    }

    StoreSandbox store;
    ClientFolder folder;
    std::unique_ptr<Win32Launcher> launcher;
};

TEST_F(Form1ContrastTest, EveryTextReadsUnderTheHighContrastSchemes)
{
    for (const char *scheme : {"highcontrast-black", "highcontrast-white"}) {
        SCOPED_TRACE(scheme);
        ColourScheme colours(scheme);
        ASSERT_GT(colours.values(), 20) << "the scheme's file was not read";
        start();
        for (int index = 0; index < form1::ControlCount; ++index) {
            RECT area;
            if (!textArea(*launcher, index, area))
                continue;
            const char *name = form1::kControls[index].name;
            Ink ink = inkIn(area);
            EXPECT_GT(ink.pixels, 8) << name << ": no text to be seen";
            EXPECT_GE(ink.contrast(), app::MinimumTextContrast)
                << name << ": ink " << std::hex << ink.ink << " on " << ink.ground;
        }
        launcher.reset();
    }
}

// The system's colours changed while the launcher runs, as the colour settings change them: the
// window draws in the system's colours at once, and in its own again once they are back.
TEST_F(Form1ContrastTest, TheWindowTakesUpColoursThatChangeWhileItRuns)
{
    ColourScheme colours; // takes away what the launcher's change leaves for the session
    start();
    // The colours the launcher started with: the registry's, not this process's, which may have
    // taken them in under another scheme.
    const COLORREF purple = RGB(128, 0, 128), face = colours.saved("ButtonFace"),
                   text = colours.saved("ButtonText");
    ASSERT_EQ(inkOf("Frame2").ink, purple);
    ASSERT_EQ(inkOf("Option1").ink, RGB(0, 0, 0));
    WitnessHook hook(launcher->threadId());
    ASSERT_TRUE(hook.ok());
    const UINT setColours = RegisterWindowMessageA("KrlWitnessSysColors");

    // Wine repaints every window once more after the launcher's own repaint, and a text being
    // repainted is blank on the screen for a moment: each wait is for all that it checks, seen
    // together, so that a text caught between its erase and its glyphs is looked at again.
    PostMessageA(launcher->window(), setColours, RGB(0, 0, 0), RGB(255, 255, 255));
    EXPECT_TRUE(waitUntil([&] {
        Ink caption = inkOf("Frame2"), option = inkOf("Option1"), address = inkOf("Text1");
        return caption.ink == RGB(255, 255, 255) && caption.ground == RGB(0, 0, 0) &&
               option.ink == RGB(255, 255, 255) && address.pixels > 8 &&
               address.contrast() >= app::MinimumTextContrast;
    })) << stateOf({"Frame2", "Option1", "Text1"});

    PostMessageA(launcher->window(), setColours, face, text);
    EXPECT_TRUE(waitUntil([&] {
        return inkOf("Frame2").ink == purple && inkOf("Text1").ink == RGB(255, 0, 0) &&
               inkOf("Option1").ink == RGB(0, 0, 0);
    })) << stateOf({"Frame2", "Option1", "Text1"});
}

} // namespace
