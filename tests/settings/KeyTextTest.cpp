// How a refusal names the game key: as regedit shows it in each view of the registry, in lines
// broken only after a backslash. Plain values; the Win32 window's test sees the whole message.
#include "settings/GameKey.h"
#include "settings/GameSettings.h"

#include <gtest/gtest.h>

namespace
{

using platform::RegistryView;

TEST(KeyTextTest, TheMachineKeyLiesUnderWow6432NodeOnlyInThe32BitViewOf64BitWindows)
{
    struct Case {
        const char *path;
        RegistryView view;
        const char *shown;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm", RegistryView::Wow64,
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Halvane Studios\\KestrinRealm"},
        {"HKEY_LOCAL_MACHINE\\Software\\A", RegistryView::Wow64,
         "HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\A"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm", RegistryView::Windows,
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm"},
        // the user's own software keys are one for both views
        {"HKEY_CURRENT_USER\\Software\\A", RegistryView::Wow64, "HKEY_CURRENT_USER\\Software\\A"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE2\\A", RegistryView::Wow64,
         "HKEY_LOCAL_MACHINE\\SOFTWARE2\\A"},
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\A", RegistryView::Wow64, "HKEY_LOCAL_MACHINE\\SYSTEM\\A"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(settings::RegeditKeyPath(c.path, c.view), c.shown) << c.path;
}

TEST(KeyTextTest, LinesBreakAfterABackslashAndNeverWithinAName)
{
    struct Case {
        const char *path;
        std::size_t width;
        const char *lines;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Halvane Studios\\KestrinRealm", 40,
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\\nHalvane Studios\\KestrinRealm"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm", 40,
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\\nHalvane Studios\\KestrinRealm"},
        {"A\\B\\C", 40, "A\\B\\C"},
        {"Aaaaaa\\Bbbbbbbbbbbbb\\C", 5, "Aaaaaa\\\nBbbbbbbbbbbbb\\\nC"}, // longer than a line
        {"", 40, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(settings::BreakAtSeparators(c.path, c.width), c.lines) << c.path;
}

} // namespace
