// --help and --version print and end, as a Linux program's do: before any window (no display is
// needed) and before the store or the launcher's configuration is touched.
#include "tests/support/FakeHome.h"
#include "tests/support/StoreSandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace
{

struct Output {
    int status;
    std::string out;
};

Output launcher(const std::string &arguments)
{
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY " KRL_LAUNCHER_PATH " " + arguments + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, {}};
    std::string out;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, got);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ArgumentsTest, HelpAndVersionPrintAndEndWithoutDisplayOrStore)
{
    struct Case {
        const char *arguments;
        std::string begins;
    };
    const Case cases[] = {
        {"--help", "Usage: kestrin-launcher [--wine PATH] [--help | --version]\n"},
        {"-h", "Usage: kestrin-launcher [--wine PATH] [--help | --version]\n"},
        {"--version", "kestrin-launcher " KRL_PROJECT_VERSION "\n"},
        {"--version --help", "kestrin-launcher " KRL_PROJECT_VERSION "\n"}, // the first one counts
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        StoreSandbox store;
        FakeHome home;
        const Output run = launcher(c.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.substr(0, c.begins.size()), c.begins);
        EXPECT_TRUE(std::filesystem::is_empty(store.folder()));
        EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    }
    // The help names the server the launcher is built for.
    EXPECT_NE(launcher("--help").out.find(KRL_SERVER_ADDRESS_TEXT), std::string::npos);
    // Output that cannot be written is a failure.
    EXPECT_EQ(launcher("--version >/dev/full").status, 1);
}

} // namespace
