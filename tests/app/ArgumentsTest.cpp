// The command line as a Linux program's: --help and --version print and end before any window (no
// display is needed) and before the store or the launcher's configuration is touched; anything
// else is refused with the usage and status 2; and without a display the launcher says so in one
// line and ends with status 1, as its manual page says.
#include "tests/support/FakeHome.h"
#include "tests/support/StoreSandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace
{

struct Output {
    int status;
    std::string out, err;
};

// Runs the launcher with `arguments` under `environment` (by default, no display at all).
Output launcher(const std::string &arguments,
                const std::string &environment = "-u DISPLAY -u WAYLAND_DISPLAY")
{
    const std::filesystem::path errors =
        std::filesystem::temp_directory_path() / ("krl-arguments-" + std::to_string(getpid()));
    const std::string command =
        "env " + environment + " " KRL_LAUNCHER_PATH " " + arguments + " 2>" + errors.string();
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, {}, {}};
    std::string out;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, got);
    const int status = pclose(pipe);
    std::ifstream file(errors);
    std::string err{std::istreambuf_iterator<char>(file), {}};
    std::filesystem::remove(errors);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err};
}

const std::string kUsage = "Usage: kestrin-launcher [--wine PATH] [--help | --version]\n";

// launcher() with a store and a home of its own, which it must leave untouched.
Output untouchingLauncher(const std::string &arguments)
{
    StoreSandbox store;
    FakeHome home;
    const Output run = launcher(arguments);
    EXPECT_TRUE(std::filesystem::is_empty(store.folder()));
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    return run;
}

TEST(ArgumentsTest, HelpAndVersionPrintAndEndWithoutDisplayOrStore)
{
    struct Case {
        const char *arguments;
        std::string begins;
    };
    const Case cases[] = {
        {"--help", kUsage},
        {"-h", kUsage},
        {"--version", "kestrin-launcher " KRL_PROJECT_VERSION "\n"},
        {"--version --help", "kestrin-launcher " KRL_PROJECT_VERSION "\n"}, // the first one counts
        {"--wine /usr/bin/wine --version", "kestrin-launcher " KRL_PROJECT_VERSION "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const Output run = untouchingLauncher(c.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.substr(0, c.begins.size()), c.begins);
        EXPECT_EQ(run.err, "");
    }
    // The help names the server the launcher is built for.
    EXPECT_NE(launcher("--help").out.find(KRL_SERVER_ADDRESS_TEXT), std::string::npos);
    // Output that cannot be written is a failure.
    EXPECT_EQ(launcher("--version >/dev/full").status, 1);
}

TEST(ArgumentsTest, WhatTheLauncherDoesNotTakeIsRefusedWithTheUsage)
{
    struct Case {
        const char *arguments;
        std::string says;
    };
    const Case cases[] = {
        {"--bogus", "kestrin-launcher: Unknown option 'bogus'.\n"},
        {"-x", "kestrin-launcher: Unknown option 'x'.\n"},
        {"--help=yes", "kestrin-launcher: Unexpected value after '--help'.\n"},
        {"some-folder", "kestrin-launcher: unexpected argument 'some-folder'\n"},
        {"--version --bogus", "kestrin-launcher: Unknown option 'bogus'.\n"},
        {"--wine", "kestrin-launcher: Missing value after '--wine'.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const Output run = untouchingLauncher(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.says + kUsage);
    }
}

TEST(ArgumentsTest, NoDisplayIsOneLineAndStatusOne)
{
    struct Case {
        const char *environment;
        std::string line;
    };
    const Case cases[] = {
        {"-u DISPLAY -u WAYLAND_DISPLAY",
         "kestrin-launcher: no display to show the window on: DISPLAY is not set\n"},
        // A display number that no X server here holds.
        {"-u WAYLAND_DISPLAY DISPLAY=:65011",
         "kestrin-launcher: the display :65011 cannot be opened\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.environment);
        StoreSandbox store;
        FakeHome home;
        const Output run = launcher("", c.environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.line);
        EXPECT_TRUE(std::filesystem::is_empty(store.folder()));
    }
}

} // namespace
