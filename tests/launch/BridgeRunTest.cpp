// The bridge's run and what its answer means, through real child processes: shell scripts play
// Wine and the bridge at the process boundary (tests/bridge/WinePlayTest.cpp runs the real ones
// under real Wine). Each script is run as `/bin/sh script`, as Wine is run with the bridge.
#include "launch/BridgeRun.h"
#include "handover/HandOver.h"
#include "launch/LaunchFailure.h"
#include "launch/WineLog.h"
#include "launch/WineSetup.h"
#include "platform/process.h"
#include "platform/syserror.h"
#include "tests/support/FakeHome.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;
using Kind = launch::BridgeOutcome::Kind;

std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A megabyte of every byte value: far more than a pipe holds, so that it goes over in pieces.
std::string longMessage()
{
    std::string message;
    for (int i = 0; i < (1 << 20); ++i)
        message += char(i * 7 % 256);
    return message;
}

class BridgeRunTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (pid_t pid : running_)
            kill(pid, SIGKILL);
    }
    // `/bin/sh` running the script `body` as the bridge; `wine` runs it where given.
    launch::WineSetup setup(const std::string &body, const std::string &wine = "/bin/sh")
    {
        launch::WineSetup setup;
        setup.wine = wine;
        setup.bridge = home / ("bridge-" + std::to_string(++scripts_));
        std::ofstream(setup.bridge) << body;
        setup.environment = platform::startEnvironment();
        setup.madeIn = home / "prefix";
        return setup;
    }
    // A program that plays Wine: `body` is the script, `$1` the program it is asked to run.
    std::string wineScript(const std::string &body)
    {
        const std::string path = home / ("wine-" + std::to_string(++scripts_));
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    launch::BridgeOutcome run(const launch::WineSetup &wine, const std::string &message,
                              std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        launch::BridgeOutcome outcome =
            launch::runBridge(wine, message, log.fd(), limit, [this] { ++rounds; });
        running_.push_back(pid_t(outcome.pid));
        return outcome;
    }
    std::string failureOf(const launch::BridgeOutcome &outcome, const launch::WineSetup &wine)
    {
        try {
            (void)launch::startedClient(outcome, wine, "VKR.exe", log);
        } catch (const launch::LaunchFailure &failure) {
            return failure.what();
        }
        return {};
    }

    FakeHome home;
    ScopedVariable state{"XDG_STATE_HOME", home / "state"};
    launch::WineLog log;
    int rounds = 0;

private:
    int scripts_ = 0;
    std::vector<pid_t> running_;
};

TEST_F(BridgeRunTest, TheWholeHandOverArrivesAndTheAnswerIsRead)
{
    const launch::WineSetup wine = setup("cat > \"$0.got\"\necho 'started 42'\n");
    const std::string message = longMessage();
    const launch::BridgeOutcome outcome = run(wine, message);
    EXPECT_EQ(outcome.kind, Kind::Answered);
    EXPECT_EQ(outcome.line, "started 42");
    EXPECT_TRUE(fileText(wine.bridge + ".got") == message) << "the hand-over did not arrive whole";
    EXPECT_GE(rounds, 1);
}

TEST_F(BridgeRunTest, AnAnswerIsTakenWithoutWaitingForWineToEndOrToReadItAll)
{
    // As Wine's server does, the bridge's process lives on, and here it reads nothing at all.
    const launch::WineSetup wine = setup("echo 'started 7'\nexec sleep 600\n");
    const launch::BridgeOutcome outcome = run(wine, longMessage());
    EXPECT_EQ(outcome.kind, Kind::Answered);
    EXPECT_EQ(outcome.line, "started 7");
}

TEST_F(BridgeRunTest, ABridgeThatClosesItsInputUnreadEndsNothingButItsHandOver)
{
    // The writes then fail with EPIPE; a SIGPIPE would end this test program.
    const launch::WineSetup wine = setup("exec 0<&-\necho 'failed nothing arrived'\n");
    const launch::BridgeOutcome outcome = run(wine, longMessage());
    EXPECT_EQ(outcome.kind, Kind::Answered);
    EXPECT_EQ(outcome.line, "failed nothing arrived");
}

TEST_F(BridgeRunTest, WineThatEndsWithoutAnAnswerIsToldHowItEnded)
{
    struct Case {
        const char *body;
        bool exited;
        int number; // exit status or signal
    } cases[] = {
        {"exit 3\n", true, 3},
        {"printf 'started, but no line end'\nexit 0\n", true, 0},
        {"kill -TERM $$\n", false, SIGTERM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const launch::BridgeOutcome outcome = run(setup(c.body), "hand-over");
        ASSERT_EQ(outcome.kind, Kind::Ended);
        EXPECT_EQ(WIFEXITED(outcome.status), c.exited);
        EXPECT_EQ(c.exited ? WEXITSTATUS(outcome.status) : WTERMSIG(outcome.status), c.number);
    }
}

TEST_F(BridgeRunTest, NoAnswerWithinTheLimitEndsTheWait)
{
    const launch::BridgeOutcome outcome =
        run(setup("exec sleep 600\n"), "hand-over", std::chrono::milliseconds(100));
    EXPECT_EQ(outcome.kind, Kind::TimedOut);
}

TEST_F(BridgeRunTest, AWineThatCannotBeRunIsNamed)
{
    const launch::WineSetup wine = setup("", home / "no-wine");
    try {
        (void)run(wine, "hand-over");
        ADD_FAILURE() << "no failure";
    } catch (const platform::PlatformError &failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "run " + home / "no-wine" + " " + wine.bridge + ": No such file or directory");
    }
}

TEST_F(BridgeRunTest, TheAnswerStartsTheClientOrSaysWhyNotAndWhereWineSaidMore)
{
    const std::string named = "\nWine's output is in " + log.path();
    launch::WineSetup wine = setup("");
    launch::BridgeOutcome answered{Kind::Answered, 5, "started 5", 0};
    EXPECT_EQ(launch::startedClient(answered, wine, "VKR.exe", log), 5);
    for (const auto &[line, told] :
         {std::pair<std::string, std::string>{"failed CameraSight is not UTF-8",
                                              "CameraSight is not UTF-8"},
          {"startedly", "startedly"},
          {"", ""}}) {
        answered.line = line;
        EXPECT_EQ(failureOf(answered, wine),
                  "the Wine bridge could not start VKR.exe: " + told + named);
    }
    const launch::BridgeOutcome late{Kind::TimedOut, 5, "", 0};
    EXPECT_EQ(failureOf(late, wine), "Wine did not start VKR.exe within three minutes (prefix " +
                                         wine.madeIn + ")" + named);
}

TEST_F(BridgeRunTest, WineWithout32BitPartIsToldApartFromAnUnusablePrefix)
{
    // How Wine without its 32-bit part behaves (this machine has it): its own programs run, a
    // 32-bit program file does not. The other two run the bridge, or nothing at all.
    struct Case {
        const char *what;
        std::string wine;
        int status;
        std::string told;
    } cases[] = {
        {"no 32-bit part",
         "if [ -f \"$1\" ]; then echo 'wine32 is missing' >&2; exit 1; fi\nexit 0\n",
         W_EXITCODE(1, 0),
         // This machine's dpkg has i386 already (scripts/setup.sh adds it): no
         // --add-architecture (the Wine Play test has a dpkg without it).
         "Wine cannot run 32-bit programs, and the game and the launcher's Wine bridge are "
         "32-bit: install Wine's 32-bit part, wine32 (on Debian and alike, as root: apt-get "
         "update && apt-get install wine32:i386). Then press Play VKR again."},
        {"the bridge runs",
         std::string("if [ -f \"$1\" ]; then echo '") + winebridge::FailedWord +
             " no hand-over'; exit 1; fi\nexit 0\n",
         W_EXITCODE(1, 0),
         "Wine could not run the bridge in the prefix " + home / "prefix" +
             " (exit status 1): the prefix is not usable"},
        {"nothing runs", "exit 1\n", W_EXITCODE(0, SIGKILL),
         "Wine could not run the bridge in the prefix " + home / "prefix" +
             " (signal 9): the prefix is not usable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const launch::WineSetup wine = setup("", wineScript(c.wine));
        const launch::BridgeOutcome ended{Kind::Ended, 5, "", c.status};
        const std::string failure = failureOf(ended, wine);
        EXPECT_EQ(failure.rfind(c.told + "\nWine's output is in " + log.path(), 0), 0u) << failure;
    }
    // An unusable prefix shows the last of what Wine said.
    const launch::BridgeOutcome ended{Kind::Ended, 5, "", W_EXITCODE(1, 0)};
    EXPECT_NE(failureOf(ended, setup("", wineScript("echo 'cannot open the prefix' >&2\nexit 1\n")))
                  .find("\ncannot open the prefix"),
              std::string::npos);
}

} // namespace
