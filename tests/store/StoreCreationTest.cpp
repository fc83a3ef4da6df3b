// The store's first creation under faults: killed at random points, run by several processes at
// once, on a full disk; a process that looked before the store was there; stores left by
// earlier versions. In each, the next run works and no write that had returned is lost.
#include "platform/registry_sqlite.h"
#include "platform/registry_sqlite_file.h"
#include "store/StoreProblems.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OtherUsersLocks.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <random>
#include <string>
#include <sys/file.h>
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

// Once the disk is sound: a next run works, and `returned` writes of the one before read back.
// 0, or a code after saying why.
int nextRunHasEveryWrite(int disk, std::size_t returned)
{
    if (runSelf({"--writer", "W", "1"}).exitCode != 0) {
        std::fprintf(stderr, "next run failed after disk %d\n", disk);
        return 13;
    }
    if (runSelf({"--check", "V", std::to_string(returned)}).exitCode != 0) {
        std::fprintf(stderr, "writes lost on disk %d\n", disk);
        return 14;
    }
    return 0;
}

// The exit code of a child, or -1 after killing it when it has not ended within a generous
// deadline: a child that waits on a lock for good.
int exitCodeWithin(pid_t pid, int seconds)
{
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

int rounds(const char *variable, int fallback)
{
    const char *text = std::getenv(variable);
    return text ? std::atoi(text) : fallback;
}

class StoreCreationTest : public ::testing::Test
{
protected:
    StoreSandbox sandbox;
};

TEST_F(StoreCreationTest, FirstRunKilledAtRandomPointsLeavesAWorkingStore)
{
    // A longer run by hand: KRL_KILL_ROUNDS=2000.
    const int count = rounds("KRL_KILL_ROUNDS", 50);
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
        store::ReadResult read = readValue(kKey, "V0");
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

TEST_F(StoreCreationTest, AnotherUserCannotMakeTheFirstCreationWait)
{
    passwd *nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (!nobody)
        GTEST_SKIP() << "needs root, to run a process as another user";
    // A store folder that others may open, as a folder of mode 0755 is: another user locks the
    // folder itself, and every file in it that it can open.
    const std::string folder = roundFolder(sandbox, 0);
    chmod(sandbox.folder().c_str(), 0755);
    chmod(folder.c_str(), 0755);
    setenv(platform::kStoreDirVariable, folder.c_str(), 1);
    const std::string lockFile = platform::creationLockPath(platform::registryStorePath());
    // A longer run by hand: KRL_OTHER_USER_ROUNDS=200.
    const int count = rounds("KRL_OTHER_USER_ROUNDS", 5);
    for (int round = 0; round < count; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const char *suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(platform::registryStorePath() + suffix);
        OtherUsersLocks holder(*nobody, {folder, lockFile});
        EXPECT_EQ(holder.held(), 1) << "the other user could lock the folder and no file";
        EXPECT_EQ(exitCodeWithin(spawnSelf({"--writer", "V", "1"}), 60), 0)
            << "the first creation waited on another user";
        if (HasFailure())
            return;
    }
}

TEST_F(StoreCreationTest, AHeldCreationLockIsWaitedForBrieflyAndNamed)
{
    const std::string lockFile = platform::creationLockPath(platform::registryStorePath());
    int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0); // a creation of another process, stuck
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = spawnSelf({"--create-message"}, fds[1]);
    close(fds[1]);
    EXPECT_EQ(exitCodeWithin(child, 60), 0) << "it waited on the lock for good";
    char text[1024] = {};
    EXPECT_GT(read(fds[0], text, sizeof text - 1), 0);
    close(fds[0]);
    EXPECT_EQ(std::string(text), "170 The settings store's lock file \"" + lockFile +
                                     "\" is held by another process; try again once it has "
                                     "ended.\n");
    close(fd);
    EXPECT_EQ(runSelf({"--create-message"}).out, "0\n") << "once the lock is free";
}

TEST_F(StoreCreationTest, LeftoverSecondNamesAreSweptUnlessACreationIsUnderWay)
{
    ASSERT_EQ(runSelf({"--writer", "V", "2"}).exitCode, 0);
    const std::string path = platform::registryStorePath();
    // As a kill between the link into place and the removal of the temporary name leaves it.
    const std::string leftover = path + ".new-Ab12Cd";
    ASSERT_EQ(link(path.c_str(), leftover.c_str()), 0);
    {
        // While another process creates, its temporary name stays.
        int fd = open(platform::creationLockPath(path).c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        EXPECT_EQ(runSelf({"--writer", "W", "1"}).exitCode, 0);
        EXPECT_TRUE(std::filesystem::exists(leftover));
        close(fd);
    }
    EXPECT_EQ(runSelf({"--writer", "W", "1"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(leftover)) << "the second name is left";
    EXPECT_EQ(runSelf({"--check", "V", "2"}).exitCode, 0);
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> filesOf(const std::string &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = fileBytes(entry.path().string());
    return files;
}

TEST_F(StoreCreationTest, KilledWhileSettingADamagedStoreAsideLosesNothingOfIt)
{
    // A longer run by hand: KRL_KILL_ROUNDS=2000.
    const int count = rounds("KRL_KILL_ROUNDS", 50);
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int cutShort = 0;
    for (int round = 0; round < count; ++round) {
        const std::string folder = roundFolder(sandbox, round);
        setenv(platform::kStoreDirVariable, folder.c_str(), 1);
        ASSERT_EQ(runSelf({"--writer", "V", "3"}).exitCode, 0);
        const std::string path = platform::registryStorePath();
        ASSERT_TRUE(damageIndexes(path));
        if (round % 2) {
            // And a change in its log, not folded into the file.
            sqlite3 *db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_exec(db, "INSERT INTO vals VALUES (1, 'InTheLog', 1, 'yes')", nullptr, nullptr,
                         nullptr);
            sqlite3_close(db);
        }
        const std::string store = fileBytes(path), log = fileBytes(path + "-wal");
        const int delay = delayUs(random);
        // A child that only reads: it sets the store aside at its first look and makes none, so
        // that one which ran through before its kill leaves the next start the same work.
        pid_t child = spawnSelf({"--check", "V", "1"});
        usleep(useconds_t(delay));
        kill(child, SIGKILL);
        exitCodeOf(child);
        // Killed inside the aside: the store has its new name and still its old one.
        bool asideBegun = false;
        for (const auto &[name, bytes] : filesOf(folder))
            asideBegun = asideBegun || name.find(".damaged-") != name.npos;
        cutShort += asideBegun && std::filesystem::exists(path);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) +
                     " us");
        // The next start finishes the aside and works on a new store.
        EXPECT_EQ(runSelf({"--statuses"}).out, "read=2 create=0 set=0\n");
        bool kept = false;
        for (const auto &[name, bytes] : filesOf(folder)) {
            const std::string tail = name.substr(name.size() - 4);
            if (name.find(".damaged-") != name.npos && tail != "-wal" && tail != "-shm")
                kept = kept || (bytes == store && fileBytes(folder + '/' + name + "-wal") == log);
        }
        EXPECT_TRUE(kept) << "no damaged store with every byte of it";
        if (HasFailure())
            return;
    }
    std::printf("%d of %d kills fell inside the aside\n", cutShort, count);
}

// A writer on a full disk at the first creation, then room again: the next run works and has
// every write that had returned.
int fullDiskAtFirstCreation(DiskKind kind, const std::string &sandbox)
{
    static std::vector<int> returned;
    return onFullDisks(
        kind, sandbox, {4, 8, 12, 16, 20, 24, 28, 32, 48, 64, 96, 128, 192, 256},
        [](const FullDisk &) {
            int fds[2];
            if (pipe(fds) != 0)
                return 12;
            pid_t writer = spawnSelf({"--writer", "V", "200"}, fds[1]);
            close(fds[1]);
            exitCodeOf(writer); // fails once the disk is full, or before
            returned = returnedWrites(fds[0]);
            return 0;
        },
        [](const FullDisk &disk) { return nextRunHasEveryWrite(disk.kib, returned.size()); });
}

TEST_F(StoreCreationTest, FullDiskAtFirstCreation)
{
    EXPECT_EQ(fullDiskAtFirstCreation(DiskKind::Injected, sandbox.folder()), 0);
}

TEST_F(StoreCreationTest, FullDiskAtFirstCreationOnATmpfs)
{
    int code = fullDiskAtFirstCreation(DiskKind::Tmpfs, sandbox.folder());
    if (code == kNoNamespace)
        GTEST_SKIP() << "no mount namespace with tmpfs (needs root and mount rights)";
    EXPECT_EQ(code, 0);
}

// A disk that fails from one write of the first run on: the writer stops at it, and the next
// run, on a sound disk, works on the same store (an I/O error is no damage, nothing is set
// aside) and has every write that had returned.
TEST_F(StoreCreationTest, ADiskThatFailsAtEachWriteLosesNothingThatReturned)
{
    for (int write = 1;; ++write) {
        SCOPED_TRACE("failing from write " + std::to_string(write));
        const std::string folder = roundFolder(sandbox, write);
        setenv(platform::kStoreDirVariable, folder.c_str(), 1);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        setenv(faultydisk::kEioAt, std::to_string(write).c_str(), 1);
        pid_t writer = spawnSelf({"--writer", "V", "5"}, fds[1]);
        unsetenv(faultydisk::kEioAt);
        close(fds[1]);
        const int code = exitCodeOf(writer);
        std::vector<int> returned = returnedWrites(fds[0]);
        EXPECT_EQ(nextRunHasEveryWrite(write, returned.size()), 0);
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos)
                << "set aside after an I/O error: " << entry.path();
        if (code == 0 || HasFailure()) {
            EXPECT_GT(write, 3) << "the faults never met the writes";
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // "--create-message": creates the test key, and prints the status and what the player reads.
    if (argc == 2 && std::string(argv[1]) == "--create-message") {
        platform::RegKey key = 0;
        platform::RegStatus status = platform::RegCreateKeyA(
            platform::kHkeyCurrentUser, "Software\\KestrinLauncherTests", &key);
        std::printf("%d%s\n", status.code(),
                    status ? (" " + store::StoreFailureText(status)).c_str() : "");
        return 0;
    }
    return storetest::storeTestsMain(argc, argv);
}
