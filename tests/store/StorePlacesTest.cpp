// Files and places the store must not use: other programs' databases (also with tables named as
// the store's), a hot journal, read-only media, no home, symbolic links, and files and folders of
// other users. Each gives its status and keeps every byte of the folder. A damaged store of ours
// is set aside byte for byte.
#include "platform/registry_sqlite.h"
#include "platform/registry_sqlite_file.h"
#include "store/StoreProblems.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

using namespace storetest;
namespace fs = std::filesystem;

namespace
{

// The test key is where makeStore's writer leaves V0 to V2 and where the reads below look for
// them.
const std::string kKey = StoreSandbox::kTestKey;

// Every file of a folder with its bytes (a link with its target).
std::map<std::string, std::string> snapshot(const std::string &folder)
{
    // Keyed by file name, so two snapshots of one folder compare with == whatever order the
    // iterator gives. Only names and bytes are kept: a change of owner, mode or time goes unseen.
    // A link is recorded by its target and not followed.
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] =
            entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                               : fileBytes(entry.path().string());
    return files;
}

void exec(sqlite3 *db, const std::string &sql)
{
    // SQLite allocates the message, so it goes back through sqlite3_free, which also takes the
    // null left by a success. EXPECT lets the caller go on, so its database is still closed after
    // a failed statement.
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
}

void withDatabase(const std::string &path, const std::string &sql)
{
    // Opening creates the file when it is missing. A failed ASSERT leaves only this function, not
    // the test that called it.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    exec(db, sql);
    sqlite3_close(db);
}

// One of its tables shares the name vals with the store but has two columns, where the store's
// takes four values (see leaveLog).
const std::string kOtherProgram = "CREATE TABLE keys(name TEXT, secret TEXT);"
                                  "CREATE TABLE vals(key TEXT, value BLOB);"
                                  "INSERT INTO keys VALUES ('SOFTWARE', 'theirs');";

// Another program's database with a journal that SQLite would roll back into it: the pair as a
// crash in the middle of a transaction leaves it, after the transaction's first changes reached
// the file.
void plantHotJournal(const std::string &path)
{
    // The transaction runs on a scratch file because its connection must stay open while the
    // copies are taken: ending it would clear the journal away. The pair at `path` is then one
    // that no connection has ever opened.
    const std::string scratch = path + ".scratch";
    withDatabase(scratch, kOtherProgram);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(scratch.c_str(), &db), SQLITE_OK);
    // The cache is held to 64 KiB, so a blob of 2,000,000 bytes cannot wait in memory. SQLite has
    // to write changed pages into the file before the commit, and the journal with the old pages
    // before them.
    exec(db, "PRAGMA cache_size=-64; BEGIN; INSERT INTO vals VALUES ('big', zeroblob(2000000));"
             "UPDATE keys SET secret='changed'");
    fs::copy_file(scratch, path);
    // SQLite looks for a journal under the database's name plus "-journal", so the copy must be
    // renamed along with its database.
    fs::copy_file(scratch + "-journal", path + "-journal");
    exec(db, "ROLLBACK");
    sqlite3_close(db);
    fs::remove(scratch);
    // Guards the setup: with next to nothing in the journal there would be nothing to roll back,
    // and the case would prove little.
    ASSERT_GT(fs::file_size(path + "-journal"), 512u);
}

class StorePlacesTest : public ::testing::Test
{
protected:
    // A store made by another process, with values V0..V2 in the test key.
    void makeStore()
    {
        // The writer finds its folder through the environment, so a test that uses a folder per
        // case must set kStoreDirVariable before this call.
        ASSERT_EQ(runSelf({"--writer", "V", "3"}).exitCode, 0);
        ASSERT_TRUE(fs::exists(storeFile()));
    }
    // Asked anew each time, because the tests point kStoreDirVariable at another folder for each
    // case.
    std::string storeFile() const { return platform::registryStorePath(); }
    std::string statuses() const { return runSelf({"--statuses"}).out; }

    StoreSandbox sandbox;
};

TEST_F(StorePlacesTest, ForeignDatabasesAndTheirJournalsAreKept)
{
    const struct {
        const char *name;
        void (*plant)(const std::string &path);
    } cases[] = {
        {"another program's keys and vals",
         [](const std::string &path) { withDatabase(path, kOtherProgram); }},
        {"the store's tables under another id",
         [](const std::string &path) {
             withDatabase(path, std::string(platform::kStoreSchema) + "PRAGMA application_id=42");
         }},
        {"a store of a later version",
         [](const std::string &path) {
             withDatabase(path, std::string(platform::kStoreSchema) + "PRAGMA application_id=" +
                                    std::to_string(platform::kStoreApplicationId) +
                                    "; PRAGMA user_version=2");
         }},
        {"a hot journal beside another program's database", plantHotJournal},
        {"another program's database with its log and no index",
         [](const std::string &path) {
             withDatabase(path, "PRAGMA journal_mode=WAL");
             sqlite3 *db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
             exec(db, kOtherProgram);
             sqlite3_close(db);
             fs::remove(path + "-shm");
         }},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = sandbox.folder() + "/case" + std::to_string(round++);
        mkdir(folder.c_str(), 0700);
        setenv(platform::kStoreDirVariable, folder.c_str(), 1);
        c.plant(storeFile());
        const auto before = snapshot(folder);
        EXPECT_EQ(statuses(), "read=1009 create=1009 set=1009\n");
        store::ReadResult read = readValue(kKey, "V0");
        EXPECT_FALSE(read.hasValue());
        EXPECT_EQ(read.status(), 1009);
        EXPECT_TRUE(snapshot(folder) == before) << "files in the folder changed";
    }
}

// Leaves a change in the store's log, not folded into the file, as a process that died leaves it;
// without its shared index where `keepIndex` is false, as after a restart.
void leaveLog(const std::string &path, bool keepIndex)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Without this the close below would fold the log into the file and remove it, and nothing
    // would be left to test.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    exec(db, "INSERT INTO vals VALUES (1, 'InTheLog', 1, 'yes')");
    sqlite3_close(db);
    // Nothing here turns WAL mode on, so the store must already use it. Otherwise there is no such
    // file, and file_size throws.
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);
    if (!keepIndex)
        fs::remove(path + "-shm");
}

TEST_F(StorePlacesTest, DamagedStoresAreSetAsideByteForByte)
{
    const struct {
        const char *name;
        bool log, index;
    } cases[] = {
        {"damaged indexes", false, false},
        {"damaged indexes and a log", true, true},
        {"damaged indexes and a log without its index", true, false},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = sandbox.folder() + "/case" + std::to_string(round++);
        mkdir(folder.c_str(), 0700);
        setenv(platform::kStoreDirVariable, folder.c_str(), 1);
        makeStore();
        ASSERT_TRUE(damageIndexes(storeFile()));
        if (c.log)
            leaveLog(storeFile(), c.index);
        // The writer's creation lock would otherwise count as a file of the folder, and the loop
        // below would look for it among the files set aside.
        fs::remove(platform::creationLockPath(storeFile()));
        const auto before = snapshot(folder);
        // The store alone is 1 file, with its log 2, and with log and index 3.
        ASSERT_EQ(before.size(), c.log ? (c.index ? 3u : 2u) : 1u);
        // Set aside at the first look, then made anew by the first creation.
        EXPECT_EQ(statuses(), "read=2 create=0 set=0\n");
        // makeStore had written V0, so anything carried over from the damaged store would show
        // here.
        EXPECT_EQ(readValue(kKey, "V0"), std::string(255, ' ')); // the key is new
        const auto after = snapshot(folder);
        std::string aside;
        // The set-aside log and index carry the same mark in their names, so they are passed over
        // to find the database itself. Its name is the stem for the others.
        for (const auto &[name, bytes] : after)
            if (name.find(".damaged-") != std::string::npos && name.find("-wal") == name.npos &&
                name.find("-shm") == name.npos)
                aside = name;
        ASSERT_FALSE(aside.empty()) << "nothing set aside";
        for (const auto &[name, bytes] : before) {
            // "registry.sqlite-wal" gives "-wal" and "registry.sqlite" gives an empty suffix, so
            // each old file is sought under the new stem with its old ending.
            const std::string suffix = name.substr(std::strlen("registry.sqlite"));
            ASSERT_TRUE(after.count(aside + suffix)) << name << " was not set aside";
            EXPECT_TRUE(after.at(aside + suffix) == bytes) << name << " changed";
        }
        // An index where there was none before would mean that something had opened the damaged
        // database and its log.
        EXPECT_EQ(after.count(aside + "-shm"), c.index ? 1u : 0u) << "an index was made";
        EXPECT_EQ(after.count("registry.sqlite"), 1u) << "no new store";
    }
}

// 0 when the store, as children with `env` (null: this process's) reach it, reads as it was and
// refuses every change with 5, as it must on read-only media.
int readsButRefusesChanges(const std::vector<std::string> *env)
{
    if (runSelf({"--check", "V", "3"}, env).exitCode != 0)
        return 1;
    std::string got = runSelf({"--statuses"}, env).out;
    if (got != "read=0 create=5 set=5\n") {
        std::fprintf(stderr, "on read-only media: %s", got.c_str());
        return 2;
    }
    return 0;
}

// Read-only media injected below SQLite and the store (FaultyDisk.h): for every user.
TEST_F(StorePlacesTest, InjectedReadOnlyMediaReadButRefuseWrites)
{
    makeStore();
    const auto before = snapshot(sandbox.folder());
    std::vector<std::string> env;
    for (char **entry = environ; *entry; ++entry)
        env.emplace_back(*entry);
    env.push_back(std::string(faultydisk::kReadOnly) + "=1");
    EXPECT_EQ(readsButRefusesChanges(&env), 0);
    EXPECT_TRUE(snapshot(sandbox.folder()) == before) << "files in the folder changed";
}

// The same on a real read-only bind mount (root).
TEST_F(StorePlacesTest, ReadOnlyMediaReadButRefuseWrites)
{
    makeStore();
    const auto before = snapshot(sandbox.folder());
    int code = inMountNamespace(
        [](const std::string &folder) {
            if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                      nullptr) != 0)
                return kNoNamespace;
            return readsButRefusesChanges(nullptr);
        },
        sandbox.folder());
    if (code == kNoNamespace)
        GTEST_SKIP() << "no mount namespace for a read-only mount (needs root)";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(snapshot(sandbox.folder()) == before) << "files in the folder changed";
}

TEST_F(StorePlacesTest, WithoutAHomeThereIsNoStore)
{
    std::vector<std::string> env;
    // An entry is dropped only when it starts with one of the three names and its equals sign, 5
    // or 14 characters long. "HOMEDIR=/x" differs at the fifth character and stays. The look at
    // the first letter merely spares most entries the comparisons.
    for (char **entry = environ; *entry; ++entry)
        if (!std::strchr("HXK", **entry) ||
            (std::strncmp(*entry, "HOME=", 5) && std::strncmp(*entry, "XDG_DATA_HOME=", 14) &&
             std::strncmp(*entry, "KRL_STORE_DIR=", 14)))
            env.emplace_back(*entry);
    EXPECT_EQ(runSelf({"--statuses"}, &env).out, "read=2 create=5 set=5\n");
    // A relative path would make the store's place depend on the working folder, so it must give
    // the same answers as no home at all.
    env.push_back("HOME=relative/home");
    EXPECT_EQ(runSelf({"--statuses"}, &env).out, "read=2 create=5 set=5\n");
    env.pop_back();

    // Nor does a store that somebody put in the shared folder, where earlier versions looked.
    static std::vector<std::string> childEnv;
    // Static, so that the function below can use it without a capture.
    childEnv = env;
    int code = inMountNamespace(
        [](const std::string &) {
            // An empty /tmp covers the real one inside the namespace, so the planted store never
            // touches the machine's own folder.
            if (mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
                return kNoNamespace;
            const std::string planted = "/tmp/kestrin-launcher";
            mkdir(planted.c_str(), 0700);
            // This reaches the writer only: childEnv was filtered earlier and does not name the
            // planted folder.
            setenv(platform::kStoreDirVariable, planted.c_str(), 1);
            if (runSelf({"--writer", "V", "1"}).exitCode != 0)
                return 1;
            const auto before = snapshot(planted);
            std::string got = runSelf({"--statuses"}, &childEnv).out;
            // Compared in here, because the planted folder lies on the namespace's own tmpfs and
            // cannot be seen from outside.
            if (got != "read=2 create=5 set=5\n" || snapshot(planted) != before) {
                std::fprintf(stderr, "with a planted store: %s", got.c_str());
                return 2;
            }
            return 0;
        },
        "");
    if (code == kNoNamespace)
        GTEST_SKIP() << "no mount namespace to plant a store in /tmp (needs root)";
    EXPECT_EQ(code, 0);
}

TEST_F(StorePlacesTest, LinkedStoresAndOtherUsersPlacesAreRefused)
{
    const bool root = geteuid() == 0;
    const struct {
        const char *name;
        bool needsRoot;
        void (*change)(const std::string &folder, const std::string &elsewhere);
    } cases[] = {
        {"a store reached through a symbolic link", false,
         [](const std::string &folder, const std::string &elsewhere) {
             fs::rename(folder + "/registry.sqlite", elsewhere + "/registry.sqlite");
             fs::create_symlink(elsewhere + "/registry.sqlite", folder + "/registry.sqlite");
         }},
        {"a folder that others may write", false,
         [](const std::string &folder, const std::string &) { chmod(folder.c_str(), 0777); }},
        {"a folder that its group may write", false,
         [](const std::string &folder, const std::string &) { chmod(folder.c_str(), 0770); }},
        {"a store owned by another user", true,
         [](const std::string &folder, const std::string &) {
             EXPECT_EQ(chown((folder + "/registry.sqlite").c_str(), 65534, 65534), 0);
         }},
        {"a damaged store owned by another user", true,
         [](const std::string &folder, const std::string &) {
             EXPECT_TRUE(damageIndexes(folder + "/registry.sqlite"));
             EXPECT_EQ(chown((folder + "/registry.sqlite").c_str(), 65534, 65534), 0);
         }},
        {"a folder owned by another user", true,
         [](const std::string &folder, const std::string &) {
             EXPECT_EQ(chown(folder.c_str(), 65534, 65534), 0);
         }},
    };
    int round = 0;
    for (const auto &c : cases) {
        if (c.needsRoot && !root)
            continue; // only root can give a file away
        SCOPED_TRACE(c.name);
        const std::string folder = sandbox.folder() + "/case" + std::to_string(round);
        const std::string elsewhere = sandbox.folder() + "/elsewhere" + std::to_string(round++);
        mkdir(folder.c_str(), 0700);
        mkdir(elsewhere.c_str(), 0700);
        setenv(platform::kStoreDirVariable, folder.c_str(), 1);
        makeStore();
        c.change(folder, elsewhere);
        const auto before = snapshot(folder), beforeElsewhere = snapshot(elsewhere);
        EXPECT_EQ(statuses(), "read=5 create=5 set=5\n");
        store::ReadResult read = readValue(kKey, "V0");
        EXPECT_FALSE(read.hasValue());
        EXPECT_EQ(read.status(), 5);
        EXPECT_TRUE(snapshot(folder) == before) << "files in the folder changed";
        EXPECT_TRUE(snapshot(elsewhere) == beforeElsewhere) << "files in the folder changed";
    }
}

// The reason travels with the status that it explains: calls made after the failure, here one
// that reaches the store once the folder is mended, change nothing of what the status says.
TEST_F(StorePlacesTest, AStatusKeepsItsReasonWhateverFollows)
{
    const std::string folder = sandbox.folder() + "/refused";
    mkdir(folder.c_str(), 0700);
    setenv(platform::kStoreDirVariable, folder.c_str(), 1);
    makeStore();
    chmod(folder.c_str(), 0777);
    store::ReadResult refused = readValue(kKey, "V0");
    ASSERT_EQ(refused.status(), 5);
    EXPECT_EQ(refused.status().file(), folder);
    EXPECT_STREQ(refused.status().reason(), "writable by others");
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(readValue(kKey, "V0"), "0");
    EXPECT_EQ(store::StoreFailureText(refused.status()),
              "The settings store's folder \"" + folder +
                  "\" is refused: it is writable by others.");
}

} // namespace

int main(int argc, char **argv)
{
    // The tests start this program again with words such as --writer and --statuses, so the
    // arguments go to a main of the store tests that knows them.
    return storetest::storeTestsMain(argc, argv);
}
