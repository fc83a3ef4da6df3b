// The store's checks. Before a connection is made its file passes the cheap ones: the header (by
// registry_sqlite_judge.cpp) and the exact schema, read from the first pages. The full
// integrity_check reads every page, which takes milliseconds per ten thousand values, so a store
// that is positively ours and may be written gets it on a thread of its own while the launcher
// starts, and every write waits for it: a store that fails it is set aside before anything is
// written into it, as one that fails it at the connection. A read meanwhile that meets a damaged
// page gets SQLite's "corrupt" (1009), never the page's bytes.
#include "registry_sqlite_file.h"
#include "registry_sqlite_store.h"
#include "storefile.h"

#include <cstring>

namespace platform
{
namespace
{

// A check result that is not "ok".
bool checkFails(sqlite3 *db, const char *sql, RegStatus *status)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        *status = std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "ok")
                      ? kErrorBadDb
                      : kErrorSuccess;
    else
        *status = statusOf(rc, sqlite3_system_errno(db));
    sqlite3_finalize(stmt);
    return *status != kErrorSuccess;
}

// The full check through a connection of its own that, like the store's until it passes, reads
// the file as it is and makes nothing beside it.
RegStatus checkApart(const std::string &path)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(sqliteUri(path, "immutable=1").c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    RegStatus status = statusOf(rc, db ? sqlite3_system_errno(db) : 0);
    if (rc == SQLITE_OK)
        checkFails(db, "PRAGMA integrity_check(1)", &status);
    sqlite3_close(db);
    return status;
}

} // namespace

// The full check covers pages, indexes against their tables, and the schema; quick_check would
// pass damaged indexes, which a write then builds on.
RegStatus SqliteStore::check(sqlite3 *db, bool full)
{
    RegStatus status = kErrorSuccess;
    if (full && checkFails(db, "PRAGMA integrity_check(1)", &status))
        return status;
    return hasStoreSchema(db) ? kErrorSuccess : kErrorBadDb;
}

// Whether the store passes the full check before this process connects to it. Without a log beside
// it the file alone is the store: it is checked through a connection that can neither write nor
// make files, so that a damaged store gets nothing beside it. With a log, the check reads it
// through an index in this process's memory (exclusive locking), so that nothing is made or changed
// beside a store that fails it. While another process has the store open, its shared index is in
// use anyway: busy, and the check is left to the connection itself.
RegStatus SqliteStore::probe(const std::string &path, const StoreFile &file)
{
    sqlite3 *probe = nullptr;
    int rc = file.hasLog ? sqlite3_open_v2(path.c_str(), &probe, SQLITE_OPEN_READWRITE, nullptr)
                         : sqlite3_open_v2(sqliteUri(path, "immutable=1").c_str(), &probe,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK && file.hasLog) {
        sqlite3_db_config(probe, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        rc = sqlite3_exec(probe, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    RegStatus status = rc == SQLITE_OK ? check(probe, true) : RegStatus(statusOf(rc));
    sqlite3_close(probe);
    return status;
}

void SqliteStore::startCheck(const std::string &path)
{
    fullCheck_ = std::async(std::launch::async, checkApart, path);
}

// Whichever way the check went, the connection goes: a store that passed it is connected anew
// for writing, one that failed it is checked in full again, and so set aside where it is damaged.
RegStatus SqliteStore::awaitCheck()
{
    if (!fullCheck_.valid())
        return kErrorSuccess;
    RegStatus status = fullCheck_.get();
    if (status == kErrorSuccess)
        checked_ = {device_, inode_};
    else
        distrust();
    disconnect();
    return status;
}

bool SqliteStore::justChecked(const StoreFile &file)
{
    const bool checked = checked_ == std::make_pair(file.device, file.inode);
    checked_ = {};
    return checked;
}

RegStatus SqliteStore::connectToWrite(bool create)
{
    // A store set aside leaves a new one, which gets its own check.
    RegStatus status = connect(create);
    for (int look = 0; status == kErrorSuccess && fullCheck_.valid() && look < 3; ++look) {
        (void)awaitCheck();
        status = connect(create);
    }
    return status;
}

void holdStoreCheckUntilFinished()
{
    SqliteStore::instance().holdCheckResult(true);
}

bool finishStoreCheck()
{
    SqliteStore &store = SqliteStore::instance();
    store.holdCheckResult(false);
    // Connected anew, a file that failed is checked in full, and so set aside.
    if (store.awaitCheck() != kErrorSuccess)
        (void)store.connect(false);
    // A call during the start may have taken in a failed check, after the start had told what
    // it had to tell.
    return storeSetAsidePending();
}

} // namespace platform
