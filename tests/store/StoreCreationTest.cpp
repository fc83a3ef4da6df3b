// The store's first creation under faults: killed at random points, run by several processes at
// once, on a full disk; a process that looked before the store was there; stores left by
// earlier versions. In each, the next run works and no write that had returned is lost.
#include "platform/registry_sqlite.h"
#include "platform/registry_sqlite_file.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

using namespace storetest;

namespace
{

const std::string kKey = StoreSandbox::kTestKey;

// A fresh store folder of its own, inside the sandbox, for one round.
std::string roundFolder(const StoreSandbox &sandbox, int round)
{
    std::string folder = sandbox.folder() + "/round" + std::to_string(round);
    mkdir(folder.c_str(), 0700);
    return folder;
}

// The indexes a writer printed as returned, read until it ends.
std::vector<int> returnedWrites(int fd)
{
    std::vector<int> indexes;
    FILE *lines = fdopen(fd, "r");
    for (int n; std::fscanf(lines, "%d", &n) == 1;)
        indexes.push_back(n);
    std::fclose(lines);
    return indexes;
}

class StoreCreationTest : public ::testing::Test
{
protected:
    StoreSandbox sandbox;
};

TEST_F(StoreCreationTest, FirstRunKilledAtRandomPointsLeavesAWorkingStore)
{
    // A longer run by hand: KRL_KILL_ROUNDS=2000.
    const char *rounds = std::getenv("KRL_KILL_ROUNDS");
    const int count = rounds ? std::atoi(rounds) : 50;
    std::mt19937 random(20261218);
    // A first run takes a few milliseconds, most of them syncs: kills fall before, during and
    // after the creation, and among the first writes.
    std::uniform_int_distribution<int> delayUs(0, 15000);
    for (int round = 0; round < count; ++round) {
        const std::string folder = roundFolder(sandbox, round);
        setenv(platform::kStoreDirVariable, folder.c_str(), 1);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t writer = spawnSelf({"--writer", "V", "20"}, fds[1]);
        close(fds[1]);
        const int delay = delayUs(random);
        usleep(useconds_t(delay));
        kill(writer, SIGKILL);
        exitCodeOf(writer);
        std::vector<int> returned = returnedWrites(fds[0]);

        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) +
                     " us, " + std::to_string(returned.size()) + " writes returned");
        // The next run works, and keeps every write that had returned.
        EXPECT_EQ(runSelf({"--writer", "W", "1"}).exitCode, 0);
        EXPECT_EQ(runSelf({"--check", "V", std::to_string(returned.size())}).exitCode, 0);
        EXPECT_EQ(readValue(kKey, "W0"), "0");
        if (HasFailure())
            return;
    }
}

TEST_F(StoreCreationTest, ConcurrentFirstRunsAllSucceed)
{
    for (int round = 0; round < 20; ++round) {
        setenv(platform::kStoreDirVariable, roundFolder(sandbox, round).c_str(), 1);
        std::vector<pid_t> writers;
        for (const char *prefix : {"A", "B", "C", "D"})
            writers.push_back(spawnSelf({"--writer", prefix, "5"}));
        for (pid_t writer : writers)
            EXPECT_EQ(exitCodeOf(writer), 0) << "round " << round;
        for (const char *prefix : {"A", "B", "C", "D"})
            for (int i = 0; i < 5; ++i)
                ASSERT_EQ(readValue(kKey, prefix + std::to_string(i)), std::to_string(i))
                    << "round " << round;
    }
}

// Writes the first state that an earlier version's first run left when it was cut short:
// SQLite's switch to WAL had committed an empty database before its tables were made.
void writeEmptyWalDatabase(const std::string &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(StoreCreationTest, AProcessSeesAStoreMadeAfterItLooked)
{
    const struct {
        const char *name;
        void (*plant)(const std::string &path);
    } cases[] = {
        {"no file", [](const std::string &) {}},
        {"an empty file", [](const std::string &path) { std::ofstream(path, std::ios::binary); }},
        {"an empty database", writeEmptyWalDatabase},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setenv(platform::kStoreDirVariable, roundFolder(sandbox, round++).c_str(), 1);
        const std::string path = platform::registryStorePath();
        c.plant(path);
        const std::string before = fileBytes(path);
        ReadResult read = readValue(kKey, "V0");
        EXPECT_FALSE(read.hasValue());
        EXPECT_EQ(read.status(), 2);
        EXPECT_EQ(fileBytes(path), before) << "a read changed the file";
        ASSERT_EQ(runSelf({"--writer", "V", "2"}).exitCode, 0);
        EXPECT_EQ(readValue(kKey, "V1"), "1");
    }

    // A store removed and made anew under a connection of this process.
    const std::string path = platform::registryStorePath();
    for (const char *suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    ASSERT_EQ(runSelf({"--writer", "New", "1"}).exitCode, 0);
    EXPECT_EQ(readValue(kKey, "New0"), "0");
    EXPECT_EQ(readValue(kKey, "V1"), std::string(255, ' ')); // the key is new: no such value
}

TEST_F(StoreCreationTest, AStoreOfAnEarlierVersionIsTakenOver)
{
    const std::string path = platform::registryStorePath();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, platform::kStoreSchema, nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO keys(root, path, parent, name) VALUES (2147483649, "
                           "'Software\\KestrinLauncherTests', 2, 'KestrinLauncherTests');"
                           "INSERT INTO vals VALUES (last_insert_rowid(), 'Kept', 1, 'yes')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    EXPECT_EQ(readValue(kKey, "Kept"), "yes");
    EXPECT_EQ(writeValue(kKey, "Added", "1"), 0);
    EXPECT_EQ(readValue(kKey, "Added"), "1");
    // Now it carries the id that makes it known as a store.
    platform::StoreFile file = platform::judgeStoreFile(path);
    EXPECT_EQ(file.kind, platform::StoreFileKind::Ours);
}

TEST_F(StoreCreationTest, FullDiskAtFirstCreation)
{
    int code = inMountNamespace(
        [](const std::string &sandboxFolder) {
            int round = 0;
            for (int kib : {4, 8, 12, 16, 20, 24, 28, 32, 48, 64, 96, 128, 192, 256}) {
                std::string folder = sandboxFolder + "/disk" + std::to_string(round++);
                mkdir(folder.c_str(), 0700);
                std::string options = "size=" + std::to_string(kib) + "k,mode=0700";
                if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
                    return round == 1 ? kNoNamespace : 10; // no mounting here at all
                setenv(platform::kStoreDirVariable, folder.c_str(), 1);
                int fds[2];
                if (pipe(fds) != 0)
                    return 11;
                pid_t writer = spawnSelf({"--writer", "V", "200"}, fds[1]);
                close(fds[1]);
                exitCodeOf(writer); // fails once the disk is full, or before
                std::vector<int> returned = returnedWrites(fds[0]);
                // Room again: the next run works and has every write that had returned.
                if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT, "size=4m,mode=0700"))
                    return 12;
                if (runSelf({"--writer", "W", "1"}).exitCode != 0) {
                    std::fprintf(stderr, "next run failed after a %d KiB disk\n", kib);
                    return 13;
                }
                if (runSelf({"--check", "V", std::to_string(returned.size())}).exitCode != 0) {
                    std::fprintf(stderr, "writes lost on a %d KiB disk\n", kib);
                    return 14;
                }
                umount2(folder.c_str(), MNT_DETACH);
            }
            return 0;
        },
        sandbox.folder());
    if (code == kNoNamespace)
        GTEST_SKIP() << "no mount namespace with tmpfs (needs root and mount rights)";
    EXPECT_EQ(code, 0);
}

} // namespace

int main(int argc, char **argv)
{
    return storetest::storeTestsMain(argc, argv);
}
