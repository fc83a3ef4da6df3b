#pragma once
// The SQLite database behind the registry functions on Linux: one connection per process, its
// prepared statements, write transactions, and how SQLite's results map to registry statuses.
// Used by registry_sqlite.cpp only.
#include "registry.h"

#include <sqlite3.h>

#include <future>
#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>

namespace platform
{

struct StoreFile;

// The registry status code for an SQLite result (and the system error behind a failed open).
std::int32_t statusOf(int rc, int systemErrno = 0);

// Whether a store set aside has not yet been handed out by takeStoreSetAside().
bool storeSetAsidePending();

class SqliteStore
{
public:
    ~SqliteStore() { disconnect(); }

    // The store of this process.
    static SqliteStore &instance();

    // Connects to the store, creating it when `create` and there is none; 0 on success. Only a
    // store that is positively the launcher's is ever connected, and only one that has passed a
    // full check is written (connectToWrite); a connection is kept for the life of the process,
    // as long as the file at the store's place stays the same file.
    [[nodiscard]] RegStatus connect(bool create);
    // The same for a call that writes, before it reads anything it keeps: it waits for the full
    // check, and a store that fails it is set aside (or refused) as by a connection that checked
    // it in full.
    [[nodiscard]] RegStatus connectToWrite(bool create);
    void disconnect();

    // A prepared statement of this connection, kept for reuse; reset when the statement goes, so
    // that no finished read keeps its snapshot of the file open. Without a statement, status()
    // says why.
    class Statement;
    Statement statement(const char *sql);
    // A failed step: a damaged file drops the connection, so that the next call looks again.
    [[nodiscard]] RegStatus fail(int rc);
    // Steps a statement that returns no rows (or whose row is not needed). One that writes comes
    // after connectToWrite, so never while the full check runs.
    [[nodiscard]] RegStatus stepDone(sqlite3_stmt *stmt);

    // The full check of a connection made without it, which runs on a thread of its own: waited
    // for here, and the connection then goes. A store that passed it is connected anew for
    // writing; one that failed it is checked in full by the next connect, and set aside. 0 when it
    // passed, or when there was none to wait for.
    [[nodiscard]] RegStatus awaitCheck();
    // Reads keep the connection that the check was started beside until finishStoreCheck, even
    // once the check has ended; writes still wait for it and take it in.
    void holdCheckResult(bool hold) { holdCheckResult_ = hold; }

    sqlite3 *db() const { return db_; }
    bool readOnly() const { return readOnly_; }

    // A statement of the caller's own, not shared, for a listing stepped through across calls;
    // finalized when the connection goes, or by release(). Nothing when it cannot be prepared
    // (*status says why).
    sqlite3_stmt *ownStatement(const char *sql, RegStatus *status);
    void release(sqlite3_stmt *stmt);
    // Resets every statement of callers' own, so that no listing holds a read of the file open
    // while this connection writes; a listing then starts again where it was.
    void releaseReads();
    // Changes whenever own statements were finalized (generation) or reset (reads).
    unsigned generation() const { return generation_; }
    unsigned reads() const { return reads_; }

private:
    [[nodiscard]] RegStatus open(const std::string &path, const StoreFile &file);
    [[nodiscard]] static RegStatus probe(const std::string &path, const StoreFile &file);
    [[nodiscard]] RegStatus markAsOurs();
    bool stillTheFile(const std::string &path) const;
    [[nodiscard]] static RegStatus check(sqlite3 *db, bool full);
    void startCheck(const std::string &path);
    void distrust() { distrusted_ = {device_, inode_}; }
    // Whether `file` is the one that passed the full check just now (once).
    bool justChecked(const StoreFile &file);

    sqlite3 *db_ = nullptr;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool readOnly_ = false;
    unsigned generation_ = 0; // counts closed connections
    unsigned reads_ = 0;      // counts releaseReads()
    std::map<const char *, sqlite3_stmt *> statements_;
    std::set<sqlite3_stmt *> own_;
    std::future<RegStatus> fullCheck_;     // valid while a full check runs or is not yet waited for
    std::pair<dev_t, ino_t> distrusted_{}; // a file found damaged: checked in full before use
    std::pair<dev_t, ino_t> checked_{};    // a file that passed the full check on the thread
    bool holdCheckResult_ = false;         // see holdCheckResult()
};

class SqliteStore::Statement
{
public:
    Statement(sqlite3_stmt *stmt, const unsigned &generation, RegStatus status = kErrorSuccess)
        : stmt_(stmt), generation_(generation), made_(generation), status_(status)
    {
    }
    Statement(Statement &&other) noexcept
        : stmt_(std::exchange(other.stmt_, nullptr)), generation_(other.generation_),
          made_(other.made_), status_(other.status_)
    {
    }
    Statement(const Statement &) = delete;
    ~Statement()
    {
        // A damaged file found meanwhile has closed the connection and its statements.
        if (stmt_ && generation_ == made_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    operator sqlite3_stmt *() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }
    RegStatus status() const { return status_; }

private:
    sqlite3_stmt *stmt_;
    const unsigned &generation_;
    unsigned made_;
    RegStatus status_;
};

// A write transaction that rolls back unless committed; inside one open already, it is part of
// that one. A damaged file found inside it closes
// the connection, and then there is nothing left to roll back.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteStore &store);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    // 0 once the transaction has begun, else the registry status of the failure.
    RegStatus begun() const { return begun_; }
    [[nodiscard]] RegStatus commit();

private:
    SqliteStore &store_;
    sqlite3 *db_;
    RegStatus begun_;
    bool done_ = false;
    bool joined_ = false; // part of a transaction open already
};

} // namespace platform
