// The SQLite store: the connection, statements, transactions, and SQLite's results as registry
// statuses. Every change is one committed transaction (WAL, synchronous=FULL) by the time the
// call returns, and other processes may use the same file at the same time (busy timeout). A read
// never creates the file; a file that is not the launcher's store, or a damaged one, is reported
// (1009) and never written (registry_sqlite_file.cpp judges it).
#include "registry_sqlite_store.h"
#include "registry_sqlite.h"
#include "registry_sqlite_file.h"
#include "storefile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform
{
namespace
{

constexpr int kBusyTimeoutMs = 10000;

std::optional<StoreSetAside> &setAside()
{
    static std::optional<StoreSetAside> pending;
    return pending;
}

// `status`, naming the file it concerns and why, unless it names a file or a reason already.
RegStatus attributed(const RegStatus &status, const std::string &file, const char *reason = "")
{
    if (status.explained())
        return status;
    return RegStatus(status, file, *reason || status != kErrorDiskFull ? reason : kReasonDiskFull);
}

// The store's file as judged, made first where it is missing and `create` asks for it: 0 when it
// holds a store of ours (or of an earlier version) to open, else why not.
RegStatus judgedStore(const std::string &folder, const std::string &path, bool create,
                      StoreFile *judged)
{
    StoreFile file = judgeStoreFile(path);
    if (file.kind == StoreFileKind::Missing || file.kind == StoreFileKind::Unfinished) {
        if (file.status)
            return attributed(file.status, path, file.reason);
        if (!create)
            return kErrorFileNotFound;
        if (RegStatus status = createStoreFile(folder, path))
            return attributed(status, path);
        file = judgeStoreFile(path);
    }
    if (file.status)
        return attributed(file.status, path, file.reason);
    if (file.kind == StoreFileKind::Foreign)
        return RegStatus(kErrorBadDb, path, kReasonNotAStore);
    if (file.kind != StoreFileKind::Ours && file.kind != StoreFileKind::Earlier)
        return kErrorFileNotFound;
    *judged = file;
    return kErrorSuccess;
}

} // namespace

std::int32_t statusOf(int rc, int systemErrno)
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
        if (systemErrno == ENOSPC || systemErrno == EDQUOT)
            return kErrorDiskFull;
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
        // SQLite reports a write or a map of its index that found no room as an I/O error.
        return systemErrno == ENOSPC || systemErrno == EDQUOT ? kErrorDiskFull : kErrorIoFailed;
    }
}

SqliteStore &SqliteStore::instance()
{
    // The store's full check runs on a thread of its own while the main thread reads: SQLite's
    // memory statistics would make each allocation of either wait for the other's. Set before
    // SQLite's first use in the process (and refused, harmlessly, after it).
    static const int noStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)noStatistics;
    static SqliteStore store;
    return store;
}

RegStatus SqliteStore::connect(bool create)
{
    std::string path = registryStorePath();
    // A full check that has ended is taken in: the connection is made anew after it. While the
    // launcher starts, that waits until its first frame is out.
    if (fullCheck_.valid() && !holdCheckResult_ &&
        fullCheck_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        (void)awaitCheck();
    if (db_ && path == path_ && stillTheFile(path)) {
        if (create && readOnly_)
            return attributed(kErrorAccessDenied, path);
        return kErrorSuccess;
    }
    disconnect();
    if (path.empty()) // no home: no store
        return RegStatus(create ? kErrorAccessDenied : kErrorFileNotFound, "", kReasonNoHome);
    const std::string folder = path.substr(0, path.rfind('/'));
    if (RegStatus status = checkStoreFolder(folder, create))
        return status;
    // A damaged store of ours is set aside once, and the place looked at again.
    for (int look = 0;; ++look) {
        StoreFile file;
        if (RegStatus status = judgedStore(folder, path, create, &file))
            return status;
        if (!file.readOnly)
            sweepTemporaries(folder, path);
        RegStatus status = open(path, file);
        if (status == kErrorBadDb && file.kind == StoreFileKind::Ours && !file.readOnly &&
            look == 0) {
            disconnect();
            std::string aside;
            if (RegStatus moved = setAsideDamagedStore(folder, path, file, &aside))
                return moved == kErrorBusy ? attributed(moved, path, kReasonNotAStore)
                                           : RegStatus(kErrorBadDb, path, kReasonNotAStore);
            if (!aside.empty())
                setAside() = StoreSetAside{path, aside};
            continue;
        }
        if (status != kErrorSuccess) {
            disconnect();
            return attributed(status, path, status == kErrorBadDb ? kReasonNotAStore : "");
        }
        if (create && readOnly_)
            return attributed(kErrorAccessDenied, path);
        return status;
    }
}

bool SqliteStore::stillTheFile(const std::string &path) const
{
    struct stat info {
    };
    return stat(path.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

// A store of an earlier version gets the id and version that make it known as a store, in the
// file itself, where the next look at the header finds them.
RegStatus SqliteStore::markAsOurs()
{
    const std::string mark =
        "BEGIN IMMEDIATE; PRAGMA application_id=" + std::to_string(kStoreApplicationId) +
        "; PRAGMA user_version=" + std::to_string(kStoreSchemaVersion) +
        "; COMMIT; PRAGMA wal_checkpoint;";
    int rc = sqlite3_exec(db_, mark.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return kErrorSuccess;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return statusOf(rc, sqlite3_system_errno(db_));
}

// A store of ours that may be written, with no log or journal beside it, is connected once the
// cheap checks pass; until its full check on a thread of its own has passed
// (registry_sqlite_check.cpp), it is read as it is, through a connection that neither writes nor
// makes anything beside it. Any other store, or one found damaged before, is checked in full first.
RegStatus SqliteStore::open(const std::string &path, const StoreFile &file)
{
    const bool checked = justChecked(file);
    const bool later = file.kind == StoreFileKind::Ours && !file.readOnly && !file.hasLog &&
                       !checked && distrusted_ != std::make_pair(file.device, file.inode) &&
                       access((path + "-journal").c_str(), F_OK) != 0;
    bool probed = checked || later;
    if (!probed && (!file.hasLog || !file.readOnly)) {
        RegStatus status = probe(path, file);
        probed = status != kErrorBusy;
        if (probed && status != kErrorSuccess)
            return status;
    }
    // Read-only media have no room for SQLite's shared index of the log: without a log there,
    // the file is read as it is.
    int rc = file.readOnly || later
                 ? sqlite3_open_v2(
                       sqliteUri(path, file.hasLog ? "mode=ro" : "immutable=1").c_str(), &db_,
                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
                 : sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK)
        return statusOf(rc, db_ ? sqlite3_system_errno(db_) : 0);
    path_ = path;
    device_ = file.device;
    inode_ = file.inode;
    readOnly_ = file.readOnly;
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (!probed || later) {
        if (RegStatus status = check(db_, !later)) {
            // Closing must not fold the log into a damaged file either.
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            return status;
        }
    }
    if (later)
        startCheck(path);
    if (file.kind == StoreFileKind::Earlier && !file.readOnly)
        return markAsOurs();
    return kErrorSuccess;
}

void SqliteStore::disconnect()
{
    fullCheck_ = {}; // waits for a check still running
    for (auto &entry : statements_)
        sqlite3_finalize(entry.second);
    statements_.clear();
    for (sqlite3_stmt *stmt : own_)
        sqlite3_finalize(stmt);
    own_.clear();
    ++generation_;
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
    path_.clear();
    readOnly_ = false;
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

sqlite3_stmt *SqliteStore::ownStatement(const char *sql, RegStatus *status)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        *status = fail(rc);
        return nullptr;
    }
    own_.insert(stmt);
    return stmt;
}

void SqliteStore::release(sqlite3_stmt *stmt)
{
    if (own_.erase(stmt))
        sqlite3_finalize(stmt);
}

void SqliteStore::releaseReads()
{
    for (sqlite3_stmt *stmt : own_)
        sqlite3_reset(stmt);
    ++reads_;
}

RegStatus SqliteStore::fail(int rc)
{
    RegStatus status = statusOf(rc, db_ ? sqlite3_system_errno(db_) : 0);
    if (status == kErrorBadDb) {
        distrust();
        disconnect();
    }
    return status;
}

RegStatus SqliteStore::stepDone(sqlite3_stmt *stmt)
{
    if (fullCheck_.valid() && !sqlite3_stmt_readonly(stmt))
        return kErrorCantWrite; // never written before the full check has passed
    int rc = sqlite3_step(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? RegStatus(kErrorSuccess) : fail(rc);
}

SqliteTransaction::SqliteTransaction(SqliteStore &store) : store_(store), db_(store.db())
{
    store_.releaseReads();
    if (db_ && !sqlite3_get_autocommit(db_)) {
        // Inside RegInOneTransaction: this joins the transaction open, which commits or rolls
        // back the whole.
        begun_ = kErrorSuccess;
        joined_ = done_ = true;
        return;
    }
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    begun_ = rc == SQLITE_OK ? RegStatus(kErrorSuccess) : store_.fail(rc);
}

SqliteTransaction::~SqliteTransaction()
{
    if (begun_ == kErrorSuccess && !done_ && store_.db() == db_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

RegStatus SqliteTransaction::commit()
{
    if (joined_)
        return kErrorSuccess;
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
    else if (const char *home = std::getenv("HOME"); home && *home == '/')
        base = std::string(home) + "/.local/share";
    else
        return {}; // a shared folder such as /tmp could hold anybody's store
    return base + "/kestrin-launcher/" + kStoreFileName;
}

bool storeSetAsidePending()
{
    return setAside().has_value();
}

std::optional<StoreSetAside> takeStoreSetAside()
{
    return std::exchange(setAside(), std::nullopt);
}

std::string storeFilePath()
{
    return registryStorePath();
}

RegistryView registryView()
{
    return RegistryView::StoreFile;
}

} // namespace platform
