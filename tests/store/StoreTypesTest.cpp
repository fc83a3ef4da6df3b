// The SQLite store keeps every registry type in its file: another process reads each value back
// with its type and its bytes, and a store made by the previous version opens with its values as
// they were.
#include "platform/registry_sqlite.h"
#include "platform/registry_sqlite_file.h"
#include "settings/GameKey.h"
#include "tests/support/KeyListing.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"
#include "tests/support/TypedValues.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace platform;
using namespace storetest;

namespace
{

const char *const kSub = "Software\\KestrinLauncherTests\\Typed";

// A value as a line of a listing: "name type hex-data".
std::string line(const std::string &name, std::uint32_t type, const std::string &data)
{
    std::string text = name + ' ' + std::to_string(type) + ' ';
    for (unsigned char c : data) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        text += hex;
    }
    return text + '\n';
}

// Each value of the key as a line, in the store's order.
std::string listing(RegKey root, const char *sub)
{
    std::optional<std::vector<StoredValue>> values = listValues(root, sub);
    if (!values)
        return "the key does not open";
    std::string lines;
    for (const StoredValue &value : *values)
        lines += line(value.name, value.type, value.data);
    return lines;
}

std::string expectedListing(const RegValues &values)
{
    std::vector<const RegValue *> sorted;
    for (const RegValue &value : values)
        sorted.push_back(&value);
    // The store lists a key's values by name, without regard to case.
    std::sort(sorted.begin(), sorted.end(), [](const RegValue *a, const RegValue *b) {
        return sqlite3_stricmp(a->name.c_str(), b->name.c_str()) < 0;
    });
    std::string lines;
    for (const RegValue *value : sorted)
        lines += line(value->name, value->type, value->data);
    return lines;
}

class StoreTypesTest : public ::testing::Test
{
protected:
    StoreSandbox sandbox;
};

TEST_F(StoreTypesTest, AnotherProcessReadsEveryTypeBackByteForByte)
{
    ASSERT_EQ(RegSetValues(kHkeyCurrentUser, kSub, everyType()), 0);
    const SelfRun run = runSelf({"--list", kSub});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expectedListing(everyType()));
}

// The store's layout as the previous version made it (schema version 1, with its id and WAL),
// written out here as it was then rather than taken from the code, which may change: a store of
// that version must keep opening, with its values and their types, and take new ones.
const char *const kPreviousSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY,
    root INTEGER NOT NULL,
    path TEXT NOT NULL COLLATE NOCASE,
    parent INTEGER,
    name TEXT NOT NULL COLLATE NOCASE,
    UNIQUE(root, path));
CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, name);
CREATE TABLE IF NOT EXISTS vals(
    key INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key, name)) WITHOUT ROWID;
INSERT OR IGNORE INTO keys(id, root, path, parent, name) VALUES
    (1, 2147483648, '', NULL, 'HKEY_CLASSES_ROOT'),
    (2, 2147483649, '', NULL, 'HKEY_CURRENT_USER'),
    (3, 2147483650, '', NULL, 'HKEY_LOCAL_MACHINE'),
    (4, 2147483651, '', NULL, 'HKEY_USERS'),
    (5, 2147483652, '', NULL, 'HKEY_PERFORMANCE_DATA'),
    (6, 2147483653, '', NULL, 'HKEY_CURRENT_CONFIG'),
    (7, 2147483654, '', NULL, 'HKEY_DYN_DATA');
)sql";

// A store as the previous version wrote it, or as the one before ids were written (no id), with
// the values of every type in kSub.
void writePreviousStore(const std::string &path, bool withId)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string header =
        withId ? "PRAGMA application_id=1263684691; PRAGMA user_version=1;" : "";
    const std::string sql =
        "PRAGMA synchronous=FULL; BEGIN;" + std::string(kPreviousSchema) + header +
        "INSERT INTO keys(root, path, parent, name) VALUES "
        "(2147483649, 'Software', 2, 'Software');"
        "INSERT INTO keys(root, path, parent, name) VALUES (2147483649, "
        "'Software\\KestrinLauncherTests', last_insert_rowid(), 'KestrinLauncherTests');"
        "INSERT INTO keys(root, path, parent, name) VALUES (2147483649, "
        "'Software\\KestrinLauncherTests\\Typed', last_insert_rowid(), 'Typed');"
        "COMMIT; PRAGMA journal_mode=WAL;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_stmt *insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO vals VALUES ((SELECT id FROM keys WHERE "
                                 "path='Software\\KestrinLauncherTests\\Typed'), ?1, ?2, ?3)",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    for (const RegValue &value : everyType()) {
        sqlite3_bind_text(insert, 1, value.name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, value.type);
        sqlite3_bind_blob(insert, 3, value.data.data(), int(value.data.size()), SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << value.name;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

TEST_F(StoreTypesTest, AStoreOfThePreviousVersionOpensWithItsTypes)
{
    for (bool withId : {true, false}) {
        SCOPED_TRACE(withId ? "schema version 1" : "before ids");
        const std::string folder = sandbox.folder() + (withId ? "/v1" : "/noid");
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        setenv(kStoreDirVariable, folder.c_str(), 1);
        writePreviousStore(registryStorePath(), withId);
        EXPECT_EQ(listing(kHkeyCurrentUser, kSub), expectedListing(everyType()));
        EXPECT_EQ(readValue("HKEY_CURRENT_USER\\" + std::string(kSub), "Text"), "a text");
        const unsigned char dword[] = {1, 0, 0, 0};
        RegKey key = 0;
        ASSERT_EQ(RegOpenKeyExA(kHkeyCurrentUser, kSub, 0, kKeyWrite, &key), 0);
        EXPECT_EQ(RegSetValueExA(key, "Added", 0, kRegDword, dword, 4), 0);
        EXPECT_EQ(RegCloseKey(key), 0);
        RegValues now = everyType();
        now.push_back({"Added", kRegDword, std::string("\x01\x00\x00\x00", 4)});
        EXPECT_EQ(runSelf({"--list", kSub}).out, expectedListing(now));
        EXPECT_EQ(judgeStoreFile(registryStorePath()).kind, StoreFileKind::Ours);
    }
    setenv(kStoreDirVariable, sandbox.folder().c_str(), 1);
}

// The first-run fill writes texts over the values of its list: a key whose Graphic, or any value,
// is of another type is the client's or the player's, and is never filled.
TEST_F(StoreTypesTest, AKeyWithValuesOfOtherTypesIsNotFilled)
{
    const char *game = "SOFTWARE\\Halvane Studios\\KestrinRealm";
    const std::string dword("\x02\x00\x00\x00", 4);
    const RegValues cases[] = {
        {{"Graphic", kRegDword, dword}},
        {{"Graphic", kRegDword, dword}, {"ColorBPP", kRegSz, "16"}},
        {{"ColorBPP", kRegSz, "16"}, {"MUSIC", kRegBinary, "OFF"}},
    };
    int round = 0;
    for (const RegValues &values : cases) {
        SCOPED_TRACE("case " + std::to_string(round));
        const std::string folder = sandbox.folder() + "/fill" + std::to_string(round++);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        setenv(kStoreDirVariable, folder.c_str(), 1);
        ASSERT_EQ(RegSetValues(kHkeyLocalMachine, game, values), 0);
        EXPECT_EQ(settings::GameKey().firstRun(), 0);
        EXPECT_EQ(listing(kHkeyLocalMachine, game), expectedListing(values));
    }
    setenv(kStoreDirVariable, sandbox.folder().c_str(), 1);
}

} // namespace

int main(int argc, char **argv)
{
    // "--list SUBKEY": the values of HKEY_CURRENT_USER\SUBKEY, as another process reads them.
    if (argc == 3 && std::string(argv[1]) == "--list") {
        std::fputs(listing(kHkeyCurrentUser, argv[2]).c_str(), stdout);
        return 0;
    }
    return storeTestsMain(argc, argv);
}
