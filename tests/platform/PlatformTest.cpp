// The platform layer's window look-up and command running on Linux.
#include "platform/process.h"
#include "platform/syserror.h"
#include "platform/windowlookup.h"
#include "tests/support/X11Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

TEST(TitleMatchTest, WholeTitleWithoutRegardToCase)
{
    // Only letter case is forgiven: a trailing or leading space, a mere prefix, an empty title or
    // extra bytes after the wanted text (the last row adds two) each make the match fail.
    const std::tuple<const char *, const char *, bool> cases[] = {
        {"XKestrin Realm", "XKestrin Realm", true},
        {"xkestrin realm", "XKestrin Realm", true},
        {"XKESTRIN REALM", "XKestrin Realm", true},
        {"XKestrin Realm ", "XKestrin Realm", false},
        {" XKestrin Realm", "XKestrin Realm", false},
        {"XKestrin", "XKestrin Realm", false},
        {"", "XKestrin Realm", false},
        {"XKestrin Realm\xc3\xa9", "XKestrin Realm", false},
    };
    for (const auto &[title, wanted, matches] : cases)
        EXPECT_EQ(platform::titleMatches(title, wanted), matches) << '"' << title << '"';
}

TEST(WindowLookupTest, FindsRealWindowsAndCountsNoDisplayAsNoWindow)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    {
        X11Window plain("Kestrin lookup test");
        X11Window framed("Kestrin framed test", true);
        // The query differs from the window's title in case, so the look-up follows the same rule
        // as titleMatches.
        EXPECT_NE(platform::findTopLevelWindow("kestrin LOOKUP test"), 0u);
        EXPECT_NE(platform::findTopLevelWindow("Kestrin framed test"), 0u);
    }
    // Both windows went with the block above, so a title that was just found must now give 0.
    EXPECT_EQ(platform::findTopLevelWindow("Kestrin lookup test"), 0u);

    // Copied into a string because the pointer from getenv may not outlive the unsetenv and setenv
    // calls below.
    std::string display = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    EXPECT_EQ(platform::findTopLevelWindow("anything"), 0u);
    EXPECT_TRUE(platform::topLevelWindowTitles().empty());
    setenv("DISPLAY", ":9876", 1); // a display that does not answer
    EXPECT_EQ(platform::findTopLevelWindow("anything"), 0u);
    // The environment belongs to the whole process, so later tests need the real display back.
    setenv("DISPLAY", display.c_str(), 1);
}

// Gives each test an empty working directory with a bin folder in it. The working directory and
// PATH are process-wide, so both are saved in SetUp and put back in TearDown.
class RunCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("krl-run-" + std::to_string(getpid()));
        fs::create_directories(folder / "bin");
        fs::current_path(folder);
        path = std::getenv("PATH");
    }
    void TearDown() override
    {
        setenv("PATH", path.c_str(), 1);
        // Leaves the folder before it is deleted, so the process is not left in a directory that
        // no longer exists.
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    static void script(const fs::path &file, const std::string &body)
    {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it is made executable and run.
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(file, fs::perms::owner_all);
    }
    // Polls every 10 ms, up to 300 times (about 3 s), because the started program may still be
    // running when runCommandLine returns.
    static bool appears(const fs::path &file)
    {
        for (int i = 0; i < 300 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(file);
    }
    fs::path previous, folder;
    std::string path;
};

TEST_F(RunCommandTest, ClientIsTakenFromTheWorkingDirectoryNeverFromPath)
{
    script(folder / "bin/VKR.exe", "touch \"$PWD/from-path\"");
    // PATH now holds just bin, where a VKR.exe does exist: the throw below shows that it is not
    // searched for the client.
    setenv("PATH", (folder / "bin").c_str(), 1);
    EXPECT_THROW(platform::runCommandLine("VKR.exe", platform::kShowMaximized),
                 platform::PlatformError);
    // The script writes ran-in before arguments, so waiting for arguments covers both files.
    script(folder / "VKR.exe", "pwd > ran-in; echo \"$#\" > arguments");
    platform::runCommandLine("VKR.exe", platform::kShowMaximized);
    ASSERT_TRUE(appears(folder / "arguments"));
    std::ifstream ranIn(folder / "ran-in"), arguments(folder / "arguments");
    std::string where, count;
    std::getline(ranIn, where);
    std::getline(arguments, count);
    // canonical resolves symbolic links in the temporary path, which the directory printed by pwd
    // may have resolved already.
    EXPECT_EQ(fs::path(where), fs::canonical(folder));
    EXPECT_EQ(count, "0");
    EXPECT_FALSE(fs::exists(folder / "from-path"));
}

TEST_F(RunCommandTest, WindowsProgramRunsThroughWineMaximised)
{
    // Starts with the MZ signature of a Windows program and is not marked executable, so it has to
    // be handed to Wine rather than run directly.
    std::ofstream(folder / "VKR.exe", std::ios::binary) << "MZ" << std::string(62, '\0');
    script(folder / "bin/fake-wine", "echo \"$@\" > \"$PWD/wine-arguments\"");
    setenv("WINE", (folder / "bin/fake-wine").c_str(), 1);
    platform::runCommandLine("VKR.exe", platform::kShowMaximized);
    unsetenv("WINE");
    ASSERT_TRUE(appears(folder / "wine-arguments"));
    std::ifstream in(folder / "wine-arguments");
    std::string arguments;
    std::getline(in, arguments);
    EXPECT_EQ(arguments, "start /max VKR.exe");
}

TEST_F(RunCommandTest, ProgramThatCannotStartNamesTheFailure)
{
    std::ofstream(folder / "VKR.exe") << "no program at all\n";
    // Without any execute bit the start is refused even for root, which gives the "Permission
    // denied" looked for below.
    chmod((folder / "VKR.exe").c_str(), 0644);
    try {
        platform::runCommandLine("VKR.exe", platform::kShowMaximized);
        ADD_FAILURE() << "started";
    } catch (const platform::PlatformError &failure) {
        EXPECT_NE(std::string(failure.what()).find("VKR.exe"), std::string::npos);
        EXPECT_NE(std::string(failure.what()).find("Permission denied"), std::string::npos)
            << failure.what();
    }
    // This test puts nothing in bin, so xdg-open cannot be found and no browser opens.
    setenv("PATH", (folder / "bin").c_str(), 1);
    EXPECT_THROW(platform::runCommandLine("xdg-open http://example.invalid", 3),
                 platform::PlatformError);
}

} // namespace
