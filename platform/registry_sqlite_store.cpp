// The SQLite store: finding and opening the file, its schema, statements and transactions.
// Every change is one committed transaction (WAL, synchronous=FULL) by the time the call returns,
// and other processes may use the same file at the same time (busy timeout). A read never creates
// the file; a file that is not a database is reported (1009) and never written.
#include "registry_sqlite_store.h"
#include "registry_sqlite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

constexpr int kBusyTimeoutMs = 10000;

const char *const kSchema = R"sql(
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

// Creates the folders above the store file, owner-only where this call creates them.
RegStatus makeFolders(const std::string &file)
{
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1)) {
        std::string folder = file.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return errno == EACCES || errno == EROFS ? kErrorAccessDenied : kErrorIoFailed;
    }
    return kErrorSuccess;
}

} // namespace

RegStatus statusOf(int rc, int systemErrno)
{
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return kErrorSuccess;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return kErrorBadDb;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return kErrorAccessDenied;
    case SQLITE_CANTOPEN:
        return systemErrno == EACCES || systemErrno == EPERM ? kErrorAccessDenied
                                                             : kErrorFileNotFound;
    case SQLITE_NOMEM:
        return kErrorOutOfMemory;
    case SQLITE_FULL:
        return kErrorDiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return kErrorBusy;
    default:
        return kErrorIoFailed;
    }
}

SqliteStore &SqliteStore::instance()
{
    static SqliteStore store;
    return store;
}

RegStatus SqliteStore::connect(bool create)
{
    std::string path = registryStorePath();
    if (db_ && path == path_ && (hasSchema_ || !create))
        return kErrorSuccess;
    disconnect();

    struct stat info {
    };
    if (stat(path.c_str(), &info) != 0) {
        if (errno == EACCES)
            return kErrorAccessDenied;
        if (errno != ENOENT && errno != ENOTDIR)
            return kErrorIoFailed;
        if (!create)
            return kErrorFileNotFound;
        if (RegStatus status = makeFolders(path))
            return status;
        int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return errno == EACCES || errno == EROFS ? kErrorAccessDenied : kErrorIoFailed;
        if (fd >= 0)
            ::close(fd);
    } else if (!S_ISREG(info.st_mode)) {
        return kErrorBadDb;
    }
    if (access(path.c_str(), R_OK) != 0)
        return errno == EACCES ? kErrorAccessDenied : kErrorIoFailed;
    if (stat(path.c_str(), &info) != 0)
        return kErrorIoFailed;

    RegStatus status = open(path, info.st_size == 0);
    if (status == kErrorSuccess && !hasSchema_ && create)
        status = createSchema();
    if (status != kErrorSuccess)
        disconnect();
    return status;
}

RegStatus SqliteStore::open(const std::string &path, bool emptyFile)
{
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return statusOf(rc, db_ ? sqlite3_system_errno(db_) : 0);
    path_ = path;
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);

    // SQLite looks at the file only now, at the first statement: a file that is not a database
    // fails here, before anything could be written to it.
    // The store is small, so a full check of its pages costs little, once per connection, and
    // keeps a damaged file from ever being written to.
    if (RegStatus status = singleRow("PRAGMA quick_check", [](sqlite3_stmt *row) {
            return std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(row, 0)), "ok")
                       ? kErrorBadDb
                       : kErrorSuccess;
        }))
        return status;
    int tables = 0;
    if (RegStatus status =
            singleRow("SELECT count(*) FROM sqlite_master WHERE name IN ('keys','vals')",
                      [&tables](sqlite3_stmt *row) {
                          tables = sqlite3_column_int(row, 0);
                          return kErrorSuccess;
                      }))
        return status;
    hasSchema_ = tables == 2;
    // Only a file that is still empty becomes a store; any other database is not ours to change.
    if (!hasSchema_ && !emptyFile)
        return kErrorBadDb;
    return kErrorSuccess;
}

template <typename Check> RegStatus SqliteStore::singleRow(const char *sql, Check check)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    RegStatus status = rc == SQLITE_ROW ? check(stmt) : statusOf(rc, sqlite3_system_errno(db_));
    sqlite3_finalize(stmt);
    return status;
}

RegStatus SqliteStore::createSchema()
{
    if (sqlite3_db_readonly(db_, "main") == 1)
        return kErrorAccessDenied;
    // WAL: one sync per committed change, and readers never block the writer.
    int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
        return statusOf(rc);
    rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return statusOf(rc);
    }
    hasSchema_ = true;
    return kErrorSuccess;
}

void SqliteStore::disconnect()
{
    for (auto &entry : statements_)
        sqlite3_finalize(entry.second);
    statements_.clear();
    ++generation_;
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
    path_.clear();
    hasSchema_ = false;
}

SqliteStore::Statement SqliteStore::statement(const char *sql)
{
    auto found = statements_.find(sql);
    if (found != statements_.end())
        return Statement(found->second, generation_);
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return Statement(nullptr, generation_, fail(rc));
    statements_[sql] = stmt;
    return Statement(stmt, generation_);
}

RegStatus SqliteStore::fail(int rc)
{
    RegStatus status = statusOf(rc, db_ ? sqlite3_system_errno(db_) : 0);
    if (status == kErrorBadDb)
        disconnect();
    return status;
}

RegStatus SqliteStore::stepDone(sqlite3_stmt *stmt)
{
    int rc = sqlite3_step(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? kErrorSuccess : fail(rc);
}

SqliteTransaction::SqliteTransaction(SqliteStore &store) : store_(store), db_(store.db())
{
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    begun_ = rc == SQLITE_OK ? kErrorSuccess : store_.fail(rc);
}

SqliteTransaction::~SqliteTransaction()
{
    if (begun_ == kErrorSuccess && !done_ && store_.db() == db_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

RegStatus SqliteTransaction::commit()
{
    done_ = true;
    int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return kErrorSuccess;
    RegStatus status = store_.fail(rc);
    if (store_.db() == db_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return status;
}

std::string registryStorePath()
{
    if (const char *dir = std::getenv(kStoreDirVariable); dir && *dir)
        return std::string(dir) + '/' + kStoreFileName;
    std::string base;
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return base + "/kestrin-launcher/" + kStoreFileName;
}

} // namespace platform
