// The first-run fill under faults: the launcher's process killed at every step that changes a
// file, a full disk at every 4 KiB, and keys that a fill of an earlier version left unfinished.
// After each, the key is either missing or holds the whole fill, and the next start finishes it;
// a key that the client or the player wrote is never touched.
#include "platform/registry_sqlite.h"
#include "platform/registry_sqlite_file.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/StoreProblems.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/FullDisk.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace storetest;

namespace
{

using Values = std::map<std::string, std::string>;

const std::string kSubKey = settings::GameKeyPath.substr(settings::GameKeyPath.find('\\') + 1);

// The game key's values; nothing when there is no key.
std::optional<Values> gameKey()
{
    return valueTexts(platform::kHkeyLocalMachine, kSubKey);
}

// Names compare without regard to case, as the store compares them.
Values lowered(const Values &values)
{
    Values result;
    for (const auto &[key, text] : values) {
        std::string name = key;
        for (char &c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        result[name] = text;
    }
    return result;
}

Values defaults()
{
    Values values;
    for (const auto &[name, text] : settings::FirstRunDefaults())
        values[name] = text;
    return values;
}

// "none", "filled" (exactly the fill's values), or "partial" with what the key holds.
std::string fillState()
{
    std::optional<Values> key = gameKey();
    if (!key)
        return "none";
    if (*key == defaults())
        return "filled";
    std::string held = "partial:";
    for (const auto &[name, text] : *key)
        held += " " + name + "=" + text;
    return held;
}

// The N-th change that SQLite makes to a file (a write, a sync, a truncation) is never made: the
// process kills itself there, as a crash or a kill at that moment would end it. A thin layer over
// the system's own file layer; every other call goes straight through to it.
namespace dying
{
sqlite3_vfs *system = nullptr;
sqlite3_vfs vfs;
int stepsLeft = -1;

struct File {
    sqlite3_file base;
    sqlite3_file *real;
};
sqlite3_file *real(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file)->real;
}
void step()
{
    if (--stepsLeft == 0)
        raise(SIGKILL);
}

int close(sqlite3_file *f)
{
    return real(f)->pMethods->xClose(real(f));
}
int read(sqlite3_file *f, void *data, int n, sqlite3_int64 at)
{
    return real(f)->pMethods->xRead(real(f), data, n, at);
}
int write(sqlite3_file *f, const void *data, int n, sqlite3_int64 at)
{
    step();
    return real(f)->pMethods->xWrite(real(f), data, n, at);
}
int truncate(sqlite3_file *f, sqlite3_int64 size)
{
    step();
    return real(f)->pMethods->xTruncate(real(f), size);
}
int sync(sqlite3_file *f, int flags)
{
    step();
    return real(f)->pMethods->xSync(real(f), flags);
}
int fileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int lock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int unlock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int checkReserved(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int fileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int sectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int characteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int shmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int shmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int shmUnmap(sqlite3_file *f, int remove)
{
    return real(f)->pMethods->xShmUnmap(real(f), remove);
}

const sqlite3_io_methods methods = {
    2,        close,         read,        write,      truncate,        sync,   fileSize, lock,
    unlock,   checkReserved, fileControl, sectorSize, characteristics, shmMap, shmLock,  shmBarrier,
    shmUnmap, nullptr,       nullptr};

int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    File *wrapped = reinterpret_cast<File *>(file);
    wrapped->real = reinterpret_cast<sqlite3_file *>(wrapped + 1);
    wrapped->base.pMethods = nullptr;
    int rc = system->xOpen(system, name, wrapped->real, flags, outFlags);
    if (wrapped->real->pMethods)
        wrapped->base.pMethods = &methods;
    return rc;
}

// Makes the layer the default, dying at the `steps`-th change.
void install(int steps)
{
    system = sqlite3_vfs_find(nullptr);
    vfs = *system;
    vfs.zName = "dying";
    vfs.szOsFile = int(sizeof(File)) + system->szOsFile;
    vfs.xOpen = open;
    stepsLeft = steps;
    sqlite3_vfs_register(&vfs, 1);
}
} // namespace dying

// The launcher's start as far as the store goes, in a process of its own: "--first-run" runs the
// first-run test and fill; "--first-run-dying-at N" does so and dies at the N-th change (exit 0:
// it got through all of them); "--fill" runs the fill alone and prints its status and what the
// player would read of it; "--fill-state"
// prints fillState().
int childMain(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // The parent judges the store that the first run leaves, not the status that it gives.
    if (mode == "--first-run" && argc == 2) {
        (void)settings::GameKey().firstRun();
        return 0;
    }
    if (mode == "--first-run-dying-at" && argc == 3) {
        dying::install(std::atoi(argv[2]));
        (void)settings::GameKey().firstRun();
        return 0;
    }
    if (mode == "--fill" && argc == 2) {
        const platform::RegStatus status = settings::GameKey().fillFirstRun();
        std::printf("%d\n%s\n", status.code(),
                    status ? store::StoreFailureText(status).c_str() : "");
        return 0;
    }
    if (mode == "--fill-state" && argc == 2) {
        std::printf("%s\n", fillState().c_str());
        return 0;
    }
    return storeChildMain(argc, argv);
}

class FirstRunFaultsTest : public ::testing::Test
{
protected:
    std::string newFolder()
    {
        std::string folder = sandbox.folder() + "/round" + std::to_string(round_++);
        mkdir(folder.c_str(), 0700);
        setenv(platform::kStoreDirVariable, folder.c_str(), 1);
        return folder;
    }
    StoreSandbox sandbox;
    int round_ = 0;
};

TEST_F(FirstRunFaultsTest, KilledAtEveryStepTheKeyIsWholeOrMissingAndTheNextStartFillsIt)
{
    const struct {
        const char *name;
        bool storeFirst; // a store without the key is there before the start
    } cases[] = {{"the first start of all", false}, {"a store without the key", true}};
    for (const auto &c : cases) {
        int steps = 1;
        for (;; ++steps) {
            SCOPED_TRACE(std::string(c.name) + ", killed at step " + std::to_string(steps));
            newFolder();
            if (c.storeFirst) {
                ASSERT_EQ(runSelf({"--writer", "V", "1"}).exitCode, 0);
            }
            const int code = runSelf({"--first-run-dying-at", std::to_string(steps)}).exitCode;
            const std::string state = runSelf({"--fill-state"}).out;
            if (code == 0) {
                EXPECT_EQ(state, "filled\n");
                break;
            }
            EXPECT_TRUE(state == "none\n" || state == "filled\n") << state;
            ASSERT_EQ(runSelf({"--first-run"}).exitCode, 0);
            EXPECT_EQ(runSelf({"--fill-state"}).out, "filled\n");
            if (HasFailure())
                return;
        }
        EXPECT_GT(steps, 3) << c.name << ": the kills never met the fill";
        std::printf("%s: killed at each of its %d steps\n", c.name, steps - 1);
    }
}

TEST_F(FirstRunFaultsTest, KilledAtRandomPointsTheKeyIsWholeOrMissing)
{
    // A longer run by hand: KRL_KILL_ROUNDS=2000.
    const char *rounds = std::getenv("KRL_KILL_ROUNDS");
    const int count = rounds ? std::atoi(rounds) : 50;
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> delayUs(0, 12000);
    std::map<std::string, int> states;
    for (int round = 0; round < count; ++round) {
        newFolder();
        const int delay = delayUs(random);
        pid_t start = spawnSelf({"--first-run"});
        usleep(useconds_t(delay));
        kill(start, SIGKILL);
        exitCodeOf(start);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) +
                     " us");
        const std::string state = runSelf({"--fill-state"}).out;
        ++states[state];
        EXPECT_TRUE(state == "none\n" || state == "filled\n") << state;
        ASSERT_EQ(runSelf({"--first-run"}).exitCode, 0);
        EXPECT_EQ(runSelf({"--fill-state"}).out, "filled\n");
        if (HasFailure())
            return;
    }
    std::printf("after %d kills: %d without the key, %d with the whole fill\n", count,
                states["none\n"], states["filled\n"]);
}

TEST_F(FirstRunFaultsTest, AFillLeftUnfinishedIsFinishedAndAWrittenKeyIsNot)
{
    const struct {
        const char *name;
        Values held; // the key as an earlier start left it
        bool filled;
    } cases[] = {
        {"an empty key", {}, true},
        {"the fill's first values", {{"ColorBPP", "16"}, {"MUSIC", "OFF"}}, true},
        {"the fill's values but Graphic, names in another case",
         {{"colorbpp", "16"}, {"Music", "OFF"}, {"WindowMode", "1"}, {"Network", "1"}},
         true},
        {"a value the player chose", {{"ColorBPP", "32"}, {"MUSIC", "OFF"}}, false},
        {"a value of the client's own", {{"ColorBPP", "16"}, {"Server1", "10.0.0.1"}}, false},
        {"a Graphic", {{"ColorBPP", "16"}, {"Graphic", "3"}}, false},
        {"a text of the fill under another name", {{"Version", "OFF"}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        newFolder();
        platform::RegTexts texts(c.held.begin(), c.held.end());
        ASSERT_EQ(platform::RegSetTextValues(platform::kHkeyLocalMachine, kSubKey.c_str(), texts),
                  0);
        ASSERT_EQ(runSelf({"--first-run"}).exitCode, 0);
        std::optional<Values> key = gameKey();
        ASSERT_TRUE(key);
        EXPECT_EQ(lowered(*key), lowered(c.filled ? defaults() : c.held));
    }
}

// The fill on a disk that is full at every 4 KiB: its status and words, and a key that is missing
// or whole; the next start with room fills it.
int fullDiskAtEvery4KiB(DiskKind kind, const std::string &sandbox)
{
    // A longer run by hand: KRL_FULL_DISK_KIB=1024 (the largest disk tried).
    const char *largest = std::getenv("KRL_FULL_DISK_KIB");
    std::vector<int> kibs;
    for (int kib = 4; kib <= (largest ? std::atoi(largest) : 256); kib += 4)
        kibs.push_back(kib);
    return onFullDisks(
        kind, sandbox, kibs,
        [](const FullDisk &disk) {
            const std::string out = runSelf({"--fill"}).out;
            const std::string status = out.substr(0, out.find('\n') + 1);
            const std::string state = runSelf({"--fill-state"}).out;
            const std::string full = "The settings store \"" + disk.folder +
                                     "/registry.sqlite\" cannot be written: there is not "
                                     "enough space on the disk.\n";
            if (out != "0\n\n" && out != "112\n" + full) {
                std::fprintf(stderr, "a %d KiB disk: the fill gave %s", disk.kib, out.c_str());
                return 12;
            }
            if (state != (status == "0\n" ? "filled\n" : "none\n")) {
                std::fprintf(stderr, "a %d KiB disk, status %s: %s", disk.kib, status.c_str(),
                             state.c_str());
                return 13;
            }
            return 0;
        },
        [](const FullDisk &disk) {
            if (runSelf({"--first-run"}).exitCode != 0 ||
                runSelf({"--fill-state"}).out != "filled\n") {
                std::fprintf(stderr, "not filled after a %d KiB disk\n", disk.kib);
                return 14;
            }
            return 0;
        });
}

TEST_F(FirstRunFaultsTest, FullDiskAtEvery4KiB)
{
    EXPECT_EQ(fullDiskAtEvery4KiB(DiskKind::Injected, sandbox.folder()), 0);
}

TEST_F(FirstRunFaultsTest, FullDiskAtEvery4KiBOnATmpfs)
{
    int code = fullDiskAtEvery4KiB(DiskKind::Tmpfs, sandbox.folder());
    if (code == kNoNamespace)
        GTEST_SKIP() << "no mount namespace with tmpfs (needs root and mount rights)";
    EXPECT_EQ(code, 0);
}

// A disk that fails from one of the fill's writes on: the fill says so, the key is missing or
// whole, and the next start, on a sound disk, fills it.
TEST_F(FirstRunFaultsTest, ADiskThatFailsAtEachWrite)
{
    int failedAt = 0;
    for (int write = 1;; ++write) {
        SCOPED_TRACE("failing from write " + std::to_string(write));
        newFolder();
        setenv(faultydisk::kEioAt, std::to_string(write).c_str(), 1);
        const std::string out = runSelf({"--fill"}).out;
        unsetenv(faultydisk::kEioAt);
        const std::string state = runSelf({"--fill-state"}).out;
        if (out == "0\n\n") {
            EXPECT_EQ(state, "filled\n");
            break;
        }
        failedAt = write;
        EXPECT_EQ(out.substr(0, 5), "1016\n");
        EXPECT_NE(out.find(platform::registryStorePath()), std::string::npos) << out;
        EXPECT_EQ(state, "none\n");
        ASSERT_EQ(runSelf({"--first-run"}).exitCode, 0);
        EXPECT_EQ(runSelf({"--fill-state"}).out, "filled\n");
        if (HasFailure())
            return;
    }
    EXPECT_GT(failedAt, 1) << "the faults never met the fill";
}

} // namespace

int main(int argc, char **argv)
{
    faultydisk::installFromEnvironment();
    if (int code = childMain(argc, argv); code >= 0)
        return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
