// The Win32 window at the screen's real DPI: at 96, 120 and 144 dots per inch (the user's
// LogPixels, which Wine reads when a program starts) every control of the form's table stands at
// its place in twips at that DPI, within a pixel: 15 twips a pixel at 96, 10 at 144. The pictures
// fill their places and the window's client area grows with them. The program file declares
// itself aware of the system's DPI, so that Windows draws it at that DPI instead of stretching it.
#include "Win32Launcher.h"
#include "tests/support/Form1Table.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

const char *const kDesktop = "Control Panel\\Desktop";

// The user's DPI for the programs started meanwhile; the one before is set back after.
class ScreenDpi
{
public:
    explicit ScreenDpi(DWORD dpi)
    {
        DWORD size = sizeof before_;
        had_ = RegGetValueA(HKEY_CURRENT_USER, kDesktop, "LogPixels", RRF_RT_REG_DWORD, nullptr,
                            &before_, &size) == ERROR_SUCCESS;
        set(dpi);
    }
    ~ScreenDpi()
    {
        if (had_)
            set(before_);
        else
            RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktop, "LogPixels");
    }
    ScreenDpi(const ScreenDpi &) = delete;
    ScreenDpi &operator=(const ScreenDpi &) = delete;

private:
    static void set(DWORD dpi)
    {
        RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "LogPixels", REG_DWORD, &dpi, sizeof dpi);
    }
    DWORD before_ = 0;
    bool had_ = false;
};

// A place in twips at the DPI, in pixels.
double at(int twips, int dpi)
{
    return twips * dpi / 1440.0;
}

TEST(Form1DpiTest, TheFormStandsAtItsPlacesInTwipsAtTheScreensDpi)
{
    int itemAt96 = 0;
    for (int dpi : {96, 120, 144}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        ScreenDpi screen(static_cast<DWORD>(dpi));
        StoreSandbox store;
        ClientFolder folder;
        Win32Launcher launcher(folder);
        ASSERT_NE(launcher.waitForWindow(), nullptr);
        RECT client;
        GetClientRect(launcher.window(), &client);
        EXPECT_LE(std::abs(client.right - at(8025, dpi)), 1.0) << client.right;
        EXPECT_LE(std::abs(client.bottom - at(8985, dpi)), 1.0) << client.bottom;
        for (const form1test::ControlRow &row : form1test::kControls) {
            SCOPED_TRACE(row.name);
            HWND control = launcher.control(row.name);
            ASSERT_NE(control, nullptr);
            RECT rect = rectInParent(control);
            EXPECT_LE(std::abs(rect.left - at(row.left, dpi)), 1.0) << rect.left;
            EXPECT_LE(std::abs(rect.top - at(row.top, dpi)), 1.0) << rect.top;
            EXPECT_LE(std::abs(rect.right - at(row.left + row.width, dpi)), 1.0) << rect.right;
            EXPECT_LE(std::abs(rect.bottom - at(row.top + row.height, dpi)), 1.0) << rect.bottom;
        }
        // The fonts grow with the DPI: the combo list's items are as high as its font.
        int item =
            static_cast<int>(SendMessageA(launcher.control("Combo1"), CB_GETITEMHEIGHT, 0, 0));
        if (dpi == 96)
            itemAt96 = item;
        EXPECT_LE(std::abs(item - itemAt96 * dpi / 96.0), 2.0) << item << " against " << itemAt96;
        // The picture shown fills its place: a static with a bitmap takes the bitmap's size.
        HBITMAP shown = reinterpret_cast<HBITMAP>(
            SendMessageA(launcher.control("Image1"), STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_NE(shown, nullptr);
        RECT image = rectInParent(launcher.control("Image1"));
        EXPECT_LE(std::abs(image.right - image.left - at(1815, dpi)), 1.0);
    }
}

TEST(Form1DpiTest, TheProgramFileDeclaresItselfDpiAwareAndRunsAsTheInvoker)
{
    HMODULE program = LoadLibraryExA(launcherPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), RT_MANIFEST);
    ASSERT_NE(found, nullptr);
    std::string manifest(static_cast<const char *>(LockResource(LoadResource(program, found))),
                         SizeofResource(program, found));
    FreeLibrary(program);
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
                            "WindowsSettings\">true</dpiAware>"),
              std::string::npos)
        << manifest;
    // No execution level: the launcher shares the client's view of the machine's settings.
    EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string::npos) << manifest;
}

} // namespace
