// "Home Page" and "Forum" on Windows, under Wine in a prefix of the test's own
// (tests/support/wine_explorer_prefix.sh) whose C:\windows\explorer.exe is a stand-in that records
// how it was started: the system's browser is beyond this machine. An explorer.exe decoy lies in
// the working directory and beside this program, the places where Windows looks first for a program
// named without a folder; the links must run the system's own explorer.exe all the same.
#include "config/BuildOptions.h"
#include "extras/Links.h"
#include "platform/syserror.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string windowsFolder()
{
    char folder[MAX_PATH] = {};
    GetSystemWindowsDirectoryA(folder, MAX_PATH);
    return folder;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A client folder of its own as the working directory, with the decoys in place.
class LinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "krl-links-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        SetCurrentDirectoryA(folder.c_str());
        system = windowsFolder() + "\\explorer.exe";
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string own(self);
        besideProgram = own.substr(0, own.rfind('\\')) + "\\explorer.exe";
        for (const std::string &decoy : {folder + "\\explorer.exe", besideProgram})
            ASSERT_TRUE(CopyFileA(system.c_str(), decoy.c_str(), FALSE)) << decoy;
    }
    void TearDown() override
    {
        DeleteFileA(besideProgram.c_str());
        DeleteFileA((folder + "\\explorer.exe").c_str());
        DeleteFileA((folder + "\\explorer-calls.txt").c_str());
        SetCurrentDirectoryA(windowsFolder().c_str());
        RemoveDirectoryA(folder.c_str());
    }
    // The stand-in's records, once there are `count` of them.
    std::vector<std::string> calls(size_t count)
    {
        std::vector<std::string> lines;
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20)) {
            lines.clear();
            std::ifstream file(folder + "\\explorer-calls.txt");
            for (std::string line; std::getline(file, line);)
                lines.push_back(lower(line.substr(0, line.find('\r'))));
            if (lines.size() >= count)
                break;
        }
        return lines;
    }

    std::string folder, system, besideProgram;
};

TEST_F(LinksTest, EachPressRunsTheSystemsExplorerMaximisedWithTheUrl)
{
    const std::string home = lower(system + "|explorer.exe http://" + build::WebSiteHost + "|3");
    const std::string forum = lower(system + "|explorer.exe http://" + build::ForumHost + "/MW|3");
    extras::Command2_Click();
    EXPECT_EQ(calls(1), std::vector<std::string>{home});
    extras::Command3_Click();
    EXPECT_EQ(calls(2), (std::vector<std::string>{home, forum}));
    extras::Command3_Click(); // each press anew
    EXPECT_EQ(calls(3), (std::vector<std::string>{home, forum, forum}));
}

TEST_F(LinksTest, NoExplorerToRunThrowsNamingTheFailure)
{
    const std::string away = system + ".away";
    ASSERT_TRUE(MoveFileA(system.c_str(), away.c_str()));
    std::string what;
    try {
        extras::Command2_Click();
    } catch (const platform::PlatformError &error) {
        what = error.what();
    }
    MoveFileA(away.c_str(), system.c_str());
    EXPECT_NE(what.find("explorer.exe http://"), std::string::npos) << what;
    // Not even the decoys ran.
    EXPECT_EQ(calls(0), std::vector<std::string>{});
}

} // namespace
