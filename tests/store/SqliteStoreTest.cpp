// What the Linux store promises beyond single calls: other processes see its writes, a killed
// writer loses nothing that had returned, concurrent writers both succeed, a foreign file is
// reported and left alone, a damaged store is set aside whole, permissions are reported and kept
// owner-only.
#include "platform/registry_sqlite.h"
#include "platform/storefile.h"
#include "store/Reg.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace storetest;

// Exercises the settings store in a real folder, partly through the registry-style calls and
// partly by opening the file with SQLite directly. Each test gets its own sandbox from the
// fixture. Where a second process is needed, the test starts this same program again with writer
// arguments, and main hands those to the shared entry point. Tests pick a folder through an
// environment variable that is read again on later calls, so changing it mid-test moves the store
// or makes it open anew.
const std::string kKey = StoreSandbox::kTestKey;

// Runs this program as a child that writes prefix0, prefix1 and so on, up to count values,
// printing each index once its write has returned. The caller must reap the pid. The check is
// EXPECT because gtest's fatal ASSERT works only in functions returning void.
pid_t startWriter(const std::string &prefix, int count, int stdoutFd = -1)
{
    pid_t pid = spawnSelf({"--writer", prefix, std::to_string(count)}, stdoutFd);
    EXPECT_GT(pid, 0);
    return pid;
}

class SqliteStoreTest : public ::testing::Test
{
protected:
    // Asked afresh on each call, so the path follows a setenv made in the middle of a test.
    std::string storeFile() const { return platform::registryStorePath(); }
    StoreSandbox sandbox;
};

TEST_F(SqliteStoreTest, ReadNeverCreatesTheFile)
{
    store::ReadResult read = readValue(kKey, "Graphic");
    EXPECT_FALSE(read.hasValue());
    EXPECT_EQ(read.status(), 2);
    EXPECT_EQ(writeValue(kKey, "Graphic", "1"), 2);
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
}

TEST_F(SqliteStoreTest, FolderAndFileAreOwnerOnly)
{
    // Neither "new" nor "store" exists yet, so creating the key has to make both levels.
    std::string nested = sandbox.folder() + "/new/store";
    setenv(platform::kStoreDirVariable, nested.c_str(), 1);
    ASSERT_EQ(createKey(kKey), 0);
    struct stat info {
    };
    ASSERT_EQ(stat(nested.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(storeFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SqliteStoreTest, AnotherProcessReadsWhatWasWritten)
{
    createKey(kKey);
    writeValue(kKey, "Graphic", "2");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t writer = startWriter("Other", 3, pipeFds[1]);
    // The child holds its own copy of the write end.
    close(pipeFds[1]);
    ASSERT_EQ(exitCodeOf(writer), 0);
    // The read end stays open until the writer has ended, since printing into a pipe without a
    // reader would kill it with SIGPIPE. Its three short lines fit the pipe's buffer, so nothing
    // has to be read meanwhile.
    close(pipeFds[0]);
    // The writer stored "Other0" to "Other2" and the reads ask for "other0" to "other2", so this
    // also checks that value names ignore case.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readValue(kKey, "other" + std::to_string(i)), std::to_string(i));
    EXPECT_EQ(readValue(kKey, "Graphic"), "2");
}

TEST_F(SqliteStoreTest, KilledWriterKeepsEveryReturnedWrite)
{
    createKey(kKey);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The count is far above the 150 waited for, so that the kill lands while the writer is still
    // busy.
    pid_t writer = startWriter("V", 100000, pipeFds[1]);
    // With this copy left open, fscanf would never see the end of input if the writer died early.
    close(pipeFds[1]);
    FILE *lines = fdopen(pipeFds[0], "r");
    int lastReturned = -1;
    // The bound is tested before the read, so no further line is waited for once 150 has come in.
    // A writer that ends early leaves lastReturned lower, and the ASSERT_GE below reports it.
    for (int n; lastReturned < 150 && std::fscanf(lines, "%d", &n) == 1;)
        lastReturned = n;
    kill(writer, SIGKILL);
    // Reaps the child, so it is surely gone before the file is examined; its exit code does not
    // matter here.
    exitCodeOf(writer);
    std::fclose(lines);
    ASSERT_GE(lastReturned, 150);

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(storeFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    // SQLite answers with the single row "ok" for a sound database, and with descriptions of the
    // problems otherwise.
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
    for (int i = 0; i <= lastReturned; ++i)
        ASSERT_EQ(readValue(kKey, "V" + std::to_string(i)), std::to_string(i)) << "write " << i;
}

TEST_F(SqliteStoreTest, ConcurrentWritersBothSucceed)
{
    createKey(kKey);
    constexpr int kEach = 150;
    pid_t first = startWriter("A", kEach);
    pid_t second = startWriter("B", kEach);
    // This process writes the same key at the same time too.
    for (int i = 0; i < kEach; ++i) {
        // A status other than 0 here would mean that a write gave up because another process held
        // the lock.
        ASSERT_EQ(writeValue(kKey, "C" + std::to_string(i), std::to_string(i)), 0) << "write " << i;
    }
    EXPECT_EQ(exitCodeOf(first), 0);
    EXPECT_EQ(exitCodeOf(second), 0);
    for (const char *prefix : {"A", "B", "C"})
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(readValue(kKey, prefix + std::to_string(i)), std::to_string(i))
                << prefix << i;
}

TEST_F(SqliteStoreTest, ForeignFileIsReportedAndKept)
{
    const std::string garbage = writeNonDatabase(storeFile());
    store::ReadResult read = readValue(kKey, "Graphic");
    EXPECT_FALSE(read.hasValue());
    EXPECT_EQ(read.status(), 1009);
    EXPECT_EQ(createKey(kKey), 1009);
    EXPECT_EQ(writeValue(kKey, "Graphic", "1"), 1009);
    EXPECT_TRUE(fileBytes(storeFile()) == garbage) << "the foreign file was changed";
}

TEST_F(SqliteStoreTest, DamagedStoreIsSetAsideWholeAndMadeAnew)
{
    createKey(kKey);
    for (int i = 0; i < 200; ++i)
        writeValue(kKey, "Value" + std::to_string(i), std::string(100, 'v'));
    // Fold the write-ahead log into the file, then damage the pages after the header.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().c_str(), &db), SQLITE_OK);
    // Without this, intact pages in the log could stand in for the damaged ones in the file.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    {
        // Opening with both in and out keeps the existing contents; out alone would truncate the
        // file.
        std::fstream file(storeFile(), std::ios::in | std::ios::out | std::ios::binary);
        // SQLite's header fills the first 100 bytes and stays intact, so the file still looks like
        // a database. The 200 values of 100 bytes make it over 20000 bytes long, so the noise at
        // 100 to 8099 overwrites existing pages.
        file.seekp(100);
        std::string noise(8000, '\0');
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 131 + 7) & 0xff);
        file.write(noise.data(), std::streamsize(noise.size()));
    }
    const std::string damaged = fileBytes(storeFile());
    setenv(platform::kStoreDirVariable, (sandbox.folder() + "/").c_str(), 1); // a new connection
    // A read sets it aside and finds nothing; it makes no new store.
    EXPECT_EQ(readValue(kKey, "Value1").status(), 2);
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
    std::optional<platform::StoreSetAside> aside = platform::takeStoreSetAside();
    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->damagedFile, storeFile());
    // rfind with position 0 matches only at the start, so this is a prefix test; the rest of the
    // name is left open.
    EXPECT_EQ(aside->setAsideAs.rfind(storeFile() + ".damaged-", 0), 0u) << aside->setAsideAs;
    EXPECT_TRUE(fileBytes(aside->setAsideAs) == damaged) << "the damaged file was changed";
    // Taking the notice clears it, so a second call comes back empty.
    EXPECT_FALSE(platform::takeStoreSetAside()) << "told twice";
    // The next write makes a new store, and the damaged one stays as it was.
    EXPECT_EQ(createKey(kKey), 0);
    EXPECT_EQ(writeValue(kKey, "Value1", "x"), 0);
    EXPECT_EQ(readValue(kKey, "Value1"), "x");
    EXPECT_TRUE(fileBytes(aside->setAsideAs) == damaged) << "the damaged file was changed";
}

// The data of value `i` in the fixture below: long enough to fill pages, and found in one only.
std::string valueData(int i)
{
    std::string data = "data-of-value-" + std::to_string(i) + "-";
    return data + std::string(100 - data.size(), 'v');
}

// A damage that the start's checks (header and schema) pass and only the full check finds: no
// read while that check runs gives any value but the one stored, and the store is set aside
// whole, with nothing made beside it, before the first write, which goes into a new store. The
// same when the reads hold the check's result back, as the launcher's start does.
TEST_F(SqliteStoreTest, DamageOnlyTheFullCheckFindsIsSetAsideBeforeTheFirstWrite)
{
    const struct {
        const char *name;
        bool (*damage)(const std::string &store);
    } cases[] = {
        {"the keys' indexes swapped",
         [](const std::string &store) { return damageIndexes(store); }},
        {"a page of values overwritten",
         [](const std::string &store) { return damagePageHolding(store, valueData(150)); }},
    };
    int round = 0;
    for (const bool held : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", held until the start is over" : ""));
            const std::string folder = sandbox.folder() + "/case" + std::to_string(round++);
            mkdir(folder.c_str(), 0700);
            setenv(platform::kStoreDirVariable, folder.c_str(), 1);
            ASSERT_EQ(createKey(kKey), 0);
            for (int i = 0; i < 200; ++i)
                ASSERT_EQ(writeValue(kKey, "Value" + std::to_string(i), valueData(i)), 0);
            letGoOfStore(folder);
            ASSERT_TRUE(c.damage(storeFile()));
            const std::string damaged = fileBytes(storeFile());
            if (held)
                platform::holdStoreCheckUntilFinished();
            for (int i = 0; i < 200; ++i) {
                auto read = readValue(kKey, "Value" + std::to_string(i));
                EXPECT_TRUE(!read.hasValue() || read == valueData(i) ||
                            read == std::string(Reg::kReadBufferLength, ' '))
                    << "Value" << i << " read as " << read.text();
            }
            EXPECT_EQ(createKey(kKey), 0);
            std::optional<platform::StoreSetAside> aside = platform::takeStoreSetAside();
            ASSERT_TRUE(aside);
            EXPECT_TRUE(fileBytes(aside->setAsideAs) == damaged) << "the damaged file was changed";
            for (const char *beside : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(std::filesystem::exists(aside->setAsideAs + beside))
                    << beside << " made";
            EXPECT_FALSE(readValue(kKey, "Value1") == valueData(1))
                << "the old store is still read";
            EXPECT_EQ(writeValue(kKey, "Value1", "x"), 0);
            EXPECT_EQ(readValue(kKey, "Value1"), "x");
            EXPECT_FALSE(platform::finishStoreCheck()) << "the set-aside told twice";
        }
}

// The name at `index` of a key's values through `key`; "-" past the end.
std::string nameAt(platform::RegKey key, std::uint32_t index)
{
    char name[64];
    // Goes in as the buffer's size and comes back as the name's length, which the string below is
    // built from.
    std::uint32_t length = sizeof name;
    platform::RegStatus status =
        platform::RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr);
    // Other failures become text such as "status 5", so a mismatch shows the cause instead of
    // passing for the end of the list.
    return status == platform::kErrorNoMoreItems ? "-"
           : status                              ? "status " + std::to_string(status)
                                                 : std::string(name, length);
}

TEST_F(SqliteStoreTest, ListingsAnswerEveryIndexInAnyOrder)
{
    // A listing steps one statement on from row to row; whatever order the indexes come in,
    // from one handle or two, between writes, each gives the row of that index.
    createKey(kKey);
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        // Starting at 100 keeps the numbers at three digits, so name order equals number order;
        // "V10" would sort before "V9".
        names.push_back("V" + std::to_string(100 + i));
        writeValue(kKey, names.back(), "x");
    }
    const char *sub = "Software\\KestrinLauncherTests";
    platform::RegKey first = 0, second = 0;
    ASSERT_EQ(
        platform::RegOpenKeyExA(platform::kHkeyCurrentUser, sub, 0, platform::kKeyRead, &first), 0);
    ASSERT_EQ(
        platform::RegOpenKeyExA(platform::kHkeyCurrentUser, sub, 0, platform::kKeyRead, &second),
        0);
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(nameAt(first, i), names[i]);
    // Jumps ahead, goes back, repeats an index, steps on by one, takes the last row, runs past the
    // end twice and then starts over.
    for (std::uint32_t i : {30u, 5u, 5u, 6u, 39u, 40u, 41u, 0u})
        EXPECT_EQ(nameAt(second, i), i < 40 ? names[i] : "-") << "index " << i;
    for (std::uint32_t i = 10; i < 20; ++i) {
        EXPECT_EQ(nameAt(first, i), names[i]);
        // The second handle walks down from 29 to 20 while the first walks up from 10 to 19, so
        // neither may disturb the other's position.
        EXPECT_EQ(nameAt(second, 39 - i), names[39 - i]);
    }
    // A write in the middle of a listing: the next index is read from the key as it is now.
    writeValue(kKey, "V105a", "x");
    // "V105a" sorts between V105 at index 5 and V106, so later names move up by one. V119, already
    // given at index 19, is therefore expected again at 20, and the last name is now at 40.
    names.insert(names.begin() + 6, "V105a");
    for (std::uint32_t i = 20; i <= 41; ++i)
        EXPECT_EQ(nameAt(first, i), i < 41 ? names[i] : "-") << "index " << i;
    EXPECT_EQ(platform::RegCloseKey(first), 0);
    EXPECT_EQ(valueNames(platform::kHkeyCurrentUser, sub), names);
    // Closing the first handle must leave the second usable.
    EXPECT_EQ(nameAt(second, 3), names[3]);
    EXPECT_EQ(platform::RegCloseKey(second), 0);
}

TEST_F(SqliteStoreTest, ReadOnlyFileRefusesWrites)
{
    int code = asUnprivileged(sandbox.folder(), [] {
        createKey(kKey);
        if (writeValue(kKey, "Graphic", "1") != 0)
            return 10;
        chmod(platform::registryStorePath().c_str(), 0400);
        setenv(platform::kStoreDirVariable, (std::string(getenv("KRL_STORE_DIR")) + "/").c_str(),
               1);
        if (!(readValue(kKey, "Graphic") == "1"))
            return 11;
        // The store's own functions, and the module's write, both give 5.
        platform::RegKey key = 0;
        if (platform::RegOpenKeyExA(platform::kHkeyCurrentUser, "Software\\KestrinLauncherTests", 0,
                                    platform::kKeyWrite, &key))
            return 12;
        const unsigned char two[] = "2";
        platform::RegStatus status = platform::RegSetValueExA(key, "Graphic", 0, 1, two, 1);
        if (platform::RegCloseKey(key))
            return 17;
        if (status != 5) {
            std::fprintf(stderr, "write to a read-only store gave %d\n", status.code());
            return 13;
        }
        if (writeValue(kKey, "Graphic", "2") != 5)
            return 16;
        // A tree delete fails whole.
        if (platform::RegDeleteTreeA(platform::kHkeyCurrentUser,
                                     "Software\\KestrinLauncherTests") != 5)
            return 15;
        return readValue(kKey, "Graphic") == "1" ? 0 : 14;
    });
    if (code == kNoUnprivilegedUser)
        GTEST_SKIP() << "no unprivileged user to drop to";
    EXPECT_EQ(code, 0);
}

TEST_F(SqliteStoreTest, UnreadableFileAndFolderGiveAccessDenied)
{
    int code = asUnprivileged(sandbox.folder(), [] {
        std::string folder = getenv("KRL_STORE_DIR");
        createKey(kKey);
        chmod(platform::registryStorePath().c_str(), 0);
        setenv(platform::kStoreDirVariable, (folder + "/").c_str(), 1);
        if (store::ReadResult read = readValue(kKey, "Graphic");
            read.hasValue() || read.status() != 5)
            return 20;
        chmod(platform::registryStorePath().c_str(), 0600);
        chmod(folder.c_str(), 0);
        setenv(platform::kStoreDirVariable, (folder + "//").c_str(), 1);
        if (store::ReadResult read = readValue(kKey, "Graphic");
            read.hasValue() || read.status() != 5)
            return 21;
        int result = createKey(kKey) == 5 ? 0 : 22;
        chmod(folder.c_str(), 0700);
        return result;
    });
    if (code == kNoUnprivilegedUser)
        GTEST_SKIP() << "no unprivileged user to drop to";
    EXPECT_EQ(code, 0);
}

} // namespace

// The program needs its own main because the writer children enter here too, with arguments that
// are not gtest's.
int main(int argc, char **argv)
{
    return storetest::storeTestsMain(argc, argv);
}
