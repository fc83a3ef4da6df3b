// Judging the store's file without SQLite first. A store is recognised by its header: SQLite's
// magic text, the launcher's application id and the schema version, all written before the file
// gets its name. Stores of an earlier version carry no id; they are recognised by their exact
// schema, looked at through a connection that cannot write.
#include "registry_sqlite_file.h"
#include "storefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace platform
{

// Each table and index once, from its name on: the schema creates them, and SQLite records each
// statement's text from there on, which the schema check compares with the file's record. The
// texts are what every store holds, to the byte: an edit makes every store foreign.
#define KRL_KEYS_TABLE                                                                             \
    "keys(\n"                                                                                      \
    "    id INTEGER PRIMARY KEY,\n"                                                                \
    "    root INTEGER NOT NULL,\n"                                                                 \
    "    path TEXT NOT NULL COLLATE NOCASE,\n"                                                     \
    "    parent INTEGER,\n"                                                                        \
    "    name TEXT NOT NULL COLLATE NOCASE,\n"                                                     \
    "    UNIQUE(root, path))"
#define KRL_KEYS_BY_PARENT_INDEX "keys_by_parent ON keys(parent, name)"
#define KRL_VALS_TABLE                                                                             \
    "vals(\n"                                                                                      \
    "    key INTEGER NOT NULL,\n"                                                                  \
    "    name TEXT NOT NULL COLLATE NOCASE,\n"                                                     \
    "    type INTEGER NOT NULL,\n"                                                                 \
    "    data BLOB NOT NULL,\n"                                                                    \
    "    PRIMARY KEY(key, name)) WITHOUT ROWID"

const char *const kStoreSchema = "\nCREATE TABLE IF NOT EXISTS " KRL_KEYS_TABLE ";\n"
                                 "CREATE INDEX IF NOT EXISTS " KRL_KEYS_BY_PARENT_INDEX ";\n"
                                 "CREATE TABLE IF NOT EXISTS " KRL_VALS_TABLE ";\n"
                                 "INSERT OR IGNORE INTO keys(id, root, path, parent, name) VALUES\n"
                                 "    (1, 2147483648, '', NULL, 'HKEY_CLASSES_ROOT'),\n"
                                 "    (2, 2147483649, '', NULL, 'HKEY_CURRENT_USER'),\n"
                                 "    (3, 2147483650, '', NULL, 'HKEY_LOCAL_MACHINE'),\n"
                                 "    (4, 2147483651, '', NULL, 'HKEY_USERS'),\n"
                                 "    (5, 2147483652, '', NULL, 'HKEY_PERFORMANCE_DATA'),\n"
                                 "    (6, 2147483653, '', NULL, 'HKEY_CURRENT_CONFIG'),\n"
                                 "    (7, 2147483654, '', NULL, 'HKEY_DYN_DATA');\n";

namespace
{

// The size of a regular file, -1 when there is none.
off_t sizeOf(const std::string &path)
{
    struct stat info {
    };
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : -1;
}

std::uint32_t bigEndian(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
}

std::string folderOf(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

using SchemaRows = std::vector<std::tuple<std::string, std::string, std::string, std::string>>;

std::optional<SchemaRows> schemaOf(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master "
                           "ORDER BY type, name",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    SchemaRows rows;
    int rc;
    auto text = [&stmt](int column) {
        const unsigned char *value = sqlite3_column_text(stmt, column);
        return std::string(value ? reinterpret_cast<const char *>(value) : "");
    };
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows.emplace_back(text(0), text(1), text(2), text(3));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return rows;
}

// The schema as SQLite records kStoreSchema (sorted by type and name, as schemaOf reads it): the
// statements' texts without IF NOT EXISTS, and the index that UNIQUE makes, which has no text.
// Written here rather than made by running the schema in an in-memory database, which took a
// quarter of a millisecond of the launcher's start.
const SchemaRows &referenceSchema()
{
    static const SchemaRows rows = {
        {"index", "keys_by_parent", "keys", "CREATE INDEX " KRL_KEYS_BY_PARENT_INDEX},
        {"index", "sqlite_autoindex_keys_1", "keys", ""},
        {"table", "keys", "keys", "CREATE TABLE " KRL_KEYS_TABLE},
        {"table", "vals", "vals", "CREATE TABLE " KRL_VALS_TABLE}};
    return rows;
}

// A connection to a file in WAL mode with a log beside it that neither makes nor changes
// anything: its log is read through an index in this process's memory, so that no shared index is
// made or changed beside it; no journal is there to roll back, and the close folds nothing into
// the file. While another process has the file open that fails (busy): nothing then.
sqlite3 *privateLogReader(const std::string &path)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        return db;
    sqlite3_close(db);
    return nullptr;
}

// A database without the launcher's id: a store of an earlier version, an earlier version's first
// run cut short (no tables), or another program's. Looked at read-only: immutable (no journal is
// ever rolled back, nothing is written) unless its committed state is in a log beside it, which
// is read privately where it can be and else through the shared index as it is.
StoreFileKind judgeWithoutId(const std::string &path, bool walMode, bool hasLog, bool hasJournal)
{
    if (hasJournal)
        return StoreFileKind::Foreign; // a hot journal would be rolled back into the file
    sqlite3 *db = walMode && hasLog ? privateLogReader(path) : nullptr;
    int rc = db ? SQLITE_OK : SQLITE_CANTOPEN;
    if (!db) {
        const char *query = walMode && hasLog ? "mode=ro" : "immutable=1";
        rc = sqlite3_open_v2(sqliteUri(path, query).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    std::optional<SchemaRows> rows = rc == SQLITE_OK ? schemaOf(db) : std::nullopt;
    sqlite3_close(db);
    if (!rows)
        return StoreFileKind::Foreign;
    if (rows->empty())
        return StoreFileKind::Unfinished;
    return *rows == referenceSchema() ? StoreFileKind::Earlier : StoreFileKind::Foreign;
}

// What lies at the store's place: opened without following a link, and without waiting on a fifo;
// `got` is -1 unless a regular file's first bytes were read.
struct LookedAt {
    int error = 0; // of the open
    struct stat info {
    };
    unsigned char header[100] = {};
    ssize_t got = -1;
};

LookedAt lookAt(const std::string &path)
{
    LookedAt looked;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        looked.error = errno;
        return looked;
    }
    if (fstat(fd, &looked.info) == 0 && S_ISREG(looked.info.st_mode))
        looked.got = pread(fd, looked.header, sizeof looked.header, 0);
    close(fd);
    return looked;
}

// An SQLite file of this user's own, judged by its header and, without the launcher's id, by its
// schema; `file` comes refused as not a store, and stays so unless it is one.
void judgeDatabase(const std::string &path, const LookedAt &looked, StoreFile &file)
{
    const unsigned char *header = looked.header;
    if (looked.got < long(sizeof looked.header) || std::memcmp(header, "SQLite format 3", 16) != 0)
        return;
    std::uint32_t id = bigEndian(header + 68), version = bigEndian(header + 60);
    if (id == kStoreApplicationId) {
        // A store of a later version is left to that version.
        if (version == std::uint32_t(kStoreSchemaVersion))
            file.kind = StoreFileKind::Ours;
    } else if (id == 0 && version == 0) {
        file.kind =
            judgeWithoutId(path, header[18] == 2, file.hasLog, sizeOf(path + "-journal") > 0);
    }
    if (file.kind != StoreFileKind::Foreign) {
        file.status = kErrorSuccess;
        file.reason = "";
    }
}

} // namespace

StoreFile judgeStoreFile(const std::string &path)
{
    StoreFile file;
    const LookedAt looked = lookAt(path);
    if (looked.error) {
        if (looked.error != ENOENT) {
            file.kind = StoreFileKind::Foreign;
            file.status = systemStatus(looked.error); // a symbolic link gives ELOOP: refused
            if (looked.error == ELOOP)
                file.reason = kReasonSymbolicLink;
        }
        return file;
    }
    const struct stat &info = looked.info;
    file.kind = StoreFileKind::Foreign;
    file.device = info.st_dev;
    file.inode = info.st_ino;
    if (!S_ISREG(info.st_mode) || looked.got < 0) {
        const bool unreadable = looked.got < 0 && S_ISREG(info.st_mode);
        file.status = unreadable ? kErrorIoFailed : kErrorBadDb;
        file.reason = unreadable ? "" : kReasonNotAStore;
        return file;
    }
    if (info.st_uid != geteuid()) {
        file.status = kErrorAccessDenied;
        file.reason = kReasonOtherOwner;
        return file;
    }
    file.readOnly = !mayWrite(path) || !mayWrite(folderOf(path));
    file.hasLog = sizeOf(path + "-wal") > 0;
    if (info.st_size == 0) {
        // Nothing was ever committed to it, whatever lies beside it.
        file.kind = StoreFileKind::Unfinished;
        return file;
    }
    file.status = kErrorBadDb;
    file.reason = kReasonNotAStore;
    judgeDatabase(path, looked, file);
    return file;
}

bool hasStoreSchema(sqlite3 *db)
{
    std::optional<SchemaRows> rows = schemaOf(db);
    return rows && *rows == referenceSchema();
}

} // namespace platform
