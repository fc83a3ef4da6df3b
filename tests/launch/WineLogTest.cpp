// wine.log through the real keeper (kestrin-wine-log), written as Wine writes it: into the
// descriptor that Wine is given, from every Wine process of a Play. No timed waits: the file is
// read once it ends with the last line written, which the keeper leaves in order.
#include "launch/WineLog.h"
#include "tests/support/FakeHome.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes `text` as Wine would and gives back the log once the keeper has taken in all of it.
std::string throughTheLog(const std::string &text)
{
    std::string path;
    {
        const launch::WineLog log(KRL_WINE_LOG_KEEPER);
        path = log.path();
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t put = write(log.fd(), text.data() + at, text.size() - at);
            if (put <= 0)
                return {};
            at += std::size_t(put);
        }
    } // the launcher's end of the pipe goes; the keeper ends with the last Wine process's
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string logged;
    while ((logged = fileText(path)).size() < 8 || !logged.ends_with(text.substr(text.size() - 8)))
        if (std::chrono::steady_clock::now() > deadline)
            return logged;
        else
            std::this_thread::yield();
    return logged;
}

TEST(WineLogTest, WhatWineWritesPastTheLimitLosesItsMiddleAndSaysSo)
{
    FakeHome home;
    ScopedVariable state("XDG_STATE_HOME", std::nullopt);
    const std::size_t limit = launch::WineLog::kLimit, head = limit / 4;
    // Three times the limit, each line numbered, as WINEDEBUG=+relay writes.
    std::string written;
    for (int line = 0; written.size() < 3 * limit; ++line)
        written += "0024:Call KERNEL32.GetTickCount() line " + std::to_string(line) + "\n";
    const std::string logged = throughTheLog(written);
    ASSERT_LE(logged.size(), limit);
    EXPECT_EQ(logged.substr(0, head), written.substr(0, head));
    const std::string opens = "\n[kestrin-launcher: ",
                      closes = " bytes of Wine's output left out here]\n";
    ASSERT_EQ(logged.compare(head, opens.size(), opens), 0) << logged.substr(head, 100);
    const std::size_t end = logged.find(closes, head);
    ASSERT_NE(end, std::string::npos);
    const std::size_t leftOut = std::stoull(logged.substr(head + opens.size()));
    const std::string latest = logged.substr(end + closes.size());
    // The latest half at least, and all of it the last of what was written.
    EXPECT_GE(latest.size(), limit / 2);
    EXPECT_EQ(head + leftOut + latest.size(), written.size());
    EXPECT_TRUE(latest == written.substr(written.size() - latest.size()));
}

TEST(WineLogTest, WhatStaysUnderTheLimitIsKeptWhole)
{
    FakeHome home;
    ScopedVariable state("XDG_STATE_HOME", std::nullopt);
    const std::string written(launch::WineLog::kLimit - 1, 'w');
    EXPECT_TRUE(throughTheLog(written + "\n") == written + "\n");
}

} // namespace
