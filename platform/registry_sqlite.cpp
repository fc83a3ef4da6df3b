// The registry functions over one SQLite database per user. Keys are rows named by their whole
// path below a root; key and value names compare without regard to ASCII case, as the registry
// compares them; value data are kept byte for byte. Every change is one committed transaction
// (WAL, synchronous=FULL) by the time the call returns, and other processes may use the same file
// at the same time (busy timeout). A read never creates the file; a file that is not a database
// is reported (1009) and never written.
#include "registry_sqlite.h"
#include "registry.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform
{
namespace
{

constexpr std::uint32_t kKeyQueryValue = 0x0001;
constexpr std::uint32_t kKeySetValue = 0x0002;
constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
constexpr int kBusyTimeoutMs = 10000;

struct OpenKey {
    sqlite3_int64 id;
    RegKey root;
    std::string path; // below the root, components joined by '\'; empty for the root itself
    std::uint32_t access;
};

bool isRoot(RegKey key)
{
    return key >= kHkeyClassesRoot && key <= kHkeyDynData;
}
sqlite3_int64 rootRowId(RegKey root)
{
    return sqlite3_int64(root - kHkeyClassesRoot) + 1;
}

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

RegStatus statusOf(int rc, int systemErrno = 0)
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

class Store
{
public:
    ~Store() { disconnect(); }

    // Opens the database (creating the file when `create`); 0 on success.
    RegStatus connect(bool create);
    void disconnect();

    // A prepared statement of this connection, kept for reuse; reset when the returned guard goes,
    // so that no finished read keeps its snapshot of the file open.
    class Statement;
    Statement statement(const char *sql, RegStatus *status);
    RegStatus fail(int rc);

    bool hasSchema() const { return hasSchema_; }
    sqlite3 *db() const { return db_; }

private:
    RegStatus open(const std::string &path, bool emptyFile);
    template <typename Check> RegStatus singleRow(const char *sql, Check check);
    RegStatus createSchema();

    sqlite3 *db_ = nullptr;
    std::string path_;
    bool hasSchema_ = false;
    unsigned generation_ = 0; // counts closed connections
    std::map<const char *, sqlite3_stmt *> statements_;
};

class Store::Statement
{
public:
    Statement(sqlite3_stmt *stmt, const unsigned &generation)
        : stmt_(stmt), generation_(generation), made_(generation)
    {
    }
    Statement(Statement &&other) noexcept
        : stmt_(std::exchange(other.stmt_, nullptr)), generation_(other.generation_),
          made_(other.made_)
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

private:
    sqlite3_stmt *stmt_;
    const unsigned &generation_;
    unsigned made_;
};

Store &store()
{
    static Store instance;
    return instance;
}

RegStatus Store::connect(bool create)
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

RegStatus Store::open(const std::string &path, bool emptyFile)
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

template <typename Check> RegStatus Store::singleRow(const char *sql, Check check)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    RegStatus status = rc == SQLITE_ROW ? check(stmt) : statusOf(rc, sqlite3_system_errno(db_));
    sqlite3_finalize(stmt);
    return status;
}

RegStatus Store::createSchema()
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

void Store::disconnect()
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

Store::Statement Store::statement(const char *sql, RegStatus *status)
{
    auto found = statements_.find(sql);
    if (found != statements_.end())
        return Statement(found->second, generation_);
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        *status = fail(rc);
        return Statement(nullptr, generation_);
    }
    statements_[sql] = stmt;
    return Statement(stmt, generation_);
}

// A failed statement: a damaged file drops the connection, so that the next call looks again.
RegStatus Store::fail(int rc)
{
    RegStatus status = statusOf(rc, db_ ? sqlite3_system_errno(db_) : 0);
    if (status == kErrorBadDb)
        disconnect();
    return status;
}

// Open handles of this process.
std::map<RegKey, OpenKey> &handles()
{
    static std::map<RegKey, OpenKey> table;
    return table;
}

RegKey newHandle(const OpenKey &key)
{
    static RegKey next = 0x1000;
    RegKey handle = next;
    next += 4;
    handles()[handle] = key;
    return handle;
}

// The key that a handle names: a predefined root or an open handle.
const OpenKey *keyOf(RegKey handle, OpenKey &rootScratch)
{
    if (isRoot(handle)) {
        rootScratch = {rootRowId(handle), handle, std::string(), kKeyAllAccess};
        return &rootScratch;
    }
    auto found = handles().find(handle);
    return found == handles().end() ? nullptr : &found->second;
}

std::vector<std::string> components(const char *subKey)
{
    std::vector<std::string> parts;
    std::string path = subKey ? subKey : "";
    std::size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        std::size_t slash = path.find('\\', start);
        if (slash == std::string::npos)
            slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

std::string joined(const std::string &base, const std::string &part)
{
    return base.empty() ? part : base + '\\' + part;
}

// Looks up the row of root\path; 0 with *status 2 when there is none.
sqlite3_int64 findKey(RegKey root, const std::string &path, RegStatus *status)
{
    Store &db = store();
    if (!db.hasSchema()) {
        *status = kErrorFileNotFound;
        return 0;
    }
    auto stmt = db.statement("SELECT id FROM keys WHERE root=?1 AND path=?2", status);
    if (!stmt)
        return 0;
    sqlite3_bind_int64(stmt, 1, root);
    sqlite3_bind_text(stmt, 2, path.data(), int(path.size()), SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        *status = kErrorSuccess;
        return sqlite3_column_int64(stmt, 0);
    }
    *status = rc == SQLITE_DONE ? kErrorFileNotFound : db.fail(rc);
    return 0;
}

bool hasEmptyComponent(const std::vector<std::string> &parts)
{
    for (const auto &part : parts)
        if (part.empty())
            return true;
    return false;
}

// A write transaction that rolls back unless committed. A damaged file found inside it closes
// the connection, and then there is nothing left to roll back.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db) : db_(db)
    {
        rc_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    ~Transaction()
    {
        if (rc_ == SQLITE_OK && !done_ && store().db() == db_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    int begun() const { return rc_; }
    int commit()
    {
        done_ = true;
        int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }

private:
    sqlite3 *db_;
    int rc_;
    bool done_ = false;
};

RegStatus stepDone(sqlite3_stmt *stmt)
{
    int rc = sqlite3_step(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? kErrorSuccess : store().fail(rc);
}

} // namespace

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

RegStatus RegOpenKeyExA(RegKey hKey, const char *lpSubKey, std::uint32_t, std::uint32_t samDesired,
                        RegKey *phkResult)
{
    if (!phkResult)
        return kErrorInvalidParameter;
    OpenKey scratch;
    const OpenKey *base = keyOf(hKey, scratch);
    if (!base)
        return kErrorInvalidHandle;
    auto parts = components(lpSubKey);
    if (hasEmptyComponent(parts))
        return kErrorFileNotFound;
    OpenKey key = *base;
    key.access = samDesired;
    if (parts.empty()) {
        *phkResult = newHandle(key);
        return kErrorSuccess;
    }
    if (RegStatus status = store().connect(false))
        return status;
    for (const auto &part : parts)
        key.path = joined(key.path, part);
    RegStatus status = kErrorSuccess;
    key.id = findKey(key.root, key.path, &status);
    if (status != kErrorSuccess)
        return status;
    *phkResult = newHandle(key);
    return kErrorSuccess;
}

RegStatus RegQueryValueExA(RegKey hKey, const char *lpValueName, std::uint32_t *,
                           std::uint32_t *lpType, unsigned char *lpData, std::uint32_t *lpcbData)
{
    OpenKey scratch;
    const OpenKey *key = keyOf(hKey, scratch);
    if (!key)
        return kErrorInvalidHandle;
    if (!(key->access & kKeyQueryValue))
        return kErrorAccessDenied;
    if (lpData && !lpcbData)
        return kErrorInvalidParameter;
    Store &db = store();
    if (RegStatus status = db.connect(false))
        return status;
    if (!db.hasSchema())
        return kErrorFileNotFound;
    RegStatus status = kErrorSuccess;
    auto stmt = db.statement("SELECT type, data FROM vals WHERE key=?1 AND name=?2", &status);
    if (!stmt)
        return status;
    const char *name = lpValueName ? lpValueName : "";
    sqlite3_bind_int64(stmt, 1, key->id);
    sqlite3_bind_text(stmt, 2, name, -1, SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? kErrorFileNotFound : db.fail(rc);

    auto type = static_cast<std::uint32_t>(sqlite3_column_int64(stmt, 0));
    const void *data = sqlite3_column_blob(stmt, 1);
    auto size = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, 1));
    if (lpType)
        *lpType = type;
    if (!lpData) {
        if (lpcbData)
            *lpcbData = size;
        return kErrorSuccess;
    }
    if (size > *lpcbData) {
        *lpcbData = size;
        return kErrorMoreData;
    }
    if (size)
        std::memcpy(lpData, data, size);
    // A text stored without its NUL still reads back as a terminated text where there is room.
    bool isText = type == 1 || type == 2 || type == 7;
    if (isText && size < *lpcbData && (size == 0 || lpData[size - 1] != 0))
        lpData[size] = 0;
    *lpcbData = size;
    return kErrorSuccess;
}

RegStatus RegSetValueExA(RegKey hKey, const char *lpValueName, std::uint32_t, std::uint32_t dwType,
                         const unsigned char *lpData, std::uint32_t cbData)
{
    OpenKey scratch;
    const OpenKey *key = keyOf(hKey, scratch);
    if (!key)
        return kErrorInvalidHandle;
    if (!(key->access & kKeySetValue))
        return kErrorAccessDenied;
    if (!lpData && cbData)
        return kErrorInvalidParameter;
    Store &db = store();
    if (RegStatus status = db.connect(isRoot(hKey)))
        return status;
    RegStatus status = kErrorSuccess;
    // One statement, so one committed transaction; it writes nothing when the key has gone.
    auto stmt =
        db.statement("INSERT INTO vals(key, name, type, data) SELECT ?1, ?2, ?3, ?4 "
                     "WHERE EXISTS(SELECT 1 FROM keys WHERE id=?1) "
                     "ON CONFLICT(key, name) DO UPDATE SET type=excluded.type, data=excluded.data",
                     &status);
    if (!stmt)
        return status;
    const char *name = lpValueName ? lpValueName : "";
    static const unsigned char empty = 0;
    sqlite3_bind_int64(stmt, 1, key->id);
    sqlite3_bind_text(stmt, 2, name, -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 3, dwType);
    sqlite3_bind_blob(stmt, 4, cbData ? lpData : &empty, int(cbData), SQLITE_STATIC);
    if (RegStatus stepped = stepDone(stmt))
        return stepped;
    return sqlite3_changes(db.db()) ? kErrorSuccess : kErrorKeyDeleted;
}

RegStatus RegCreateKeyA(RegKey hKey, const char *lpSubKey, RegKey *phkResult)
{
    if (!phkResult)
        return kErrorInvalidParameter;
    OpenKey scratch;
    const OpenKey *base = keyOf(hKey, scratch);
    if (!base)
        return kErrorInvalidHandle;
    auto parts = components(lpSubKey);
    if (hasEmptyComponent(parts))
        return kErrorInvalidParameter;
    OpenKey key = *base;
    key.access = kKeyAllAccess;
    if (parts.empty()) {
        *phkResult = newHandle(key);
        return kErrorSuccess;
    }
    Store &db = store();
    if (RegStatus status = db.connect(true))
        return status;
    Transaction transaction(db.db());
    if (transaction.begun() != SQLITE_OK)
        return db.fail(transaction.begun());
    for (const auto &part : parts) {
        std::string path = joined(key.path, part);
        RegStatus status = kErrorSuccess;
        sqlite3_int64 id = findKey(key.root, path, &status);
        if (status == kErrorFileNotFound) {
            auto insert = db.statement(
                "INSERT INTO keys(root, path, parent, name) VALUES (?1, ?2, ?3, ?4)", &status);
            if (!insert)
                return status;
            sqlite3_bind_int64(insert, 1, key.root);
            sqlite3_bind_text(insert, 2, path.data(), int(path.size()), SQLITE_STATIC);
            sqlite3_bind_int64(insert, 3, key.id);
            sqlite3_bind_text(insert, 4, part.data(), int(part.size()), SQLITE_STATIC);
            if ((status = stepDone(insert)))
                return status;
            id = sqlite3_last_insert_rowid(db.db());
        } else if (status != kErrorSuccess) {
            return status;
        }
        key.id = id;
        key.path = path;
    }
    if (int rc = transaction.commit(); rc != SQLITE_OK)
        return db.fail(rc);
    *phkResult = newHandle(key);
    return kErrorSuccess;
}

RegStatus RegDeleteKeyA(RegKey hKey, const char *lpSubKey)
{
    OpenKey scratch;
    const OpenKey *base = keyOf(hKey, scratch);
    if (!base)
        return kErrorInvalidHandle;
    auto parts = components(lpSubKey);
    if (hasEmptyComponent(parts))
        return kErrorFileNotFound;
    std::string path = base->path;
    for (const auto &part : parts)
        path = joined(path, part);
    if (path.empty())
        return kErrorAccessDenied; // a root key cannot be deleted
    Store &db = store();
    if (RegStatus status = db.connect(false))
        return status;
    Transaction transaction(db.db());
    if (transaction.begun() != SQLITE_OK)
        return db.fail(transaction.begun());
    RegStatus status = kErrorSuccess;
    sqlite3_int64 id = findKey(base->root, path, &status);
    if (status != kErrorSuccess)
        return status;
    auto children = db.statement("SELECT 1 FROM keys WHERE parent=?1 LIMIT 1", &status);
    if (!children)
        return status;
    sqlite3_bind_int64(children, 1, id);
    int rc = sqlite3_step(children);
    if (rc == SQLITE_ROW)
        return kErrorAccessDenied; // as Windows: a key with sub-keys is not deleted
    if (rc != SQLITE_DONE)
        return db.fail(rc);
    for (const char *sql : {"DELETE FROM vals WHERE key=?1", "DELETE FROM keys WHERE id=?1"}) {
        auto stmt = db.statement(sql, &status);
        if (!stmt)
            return status;
        sqlite3_bind_int64(stmt, 1, id);
        if ((status = stepDone(stmt)))
            return status;
    }
    if (int committed = transaction.commit(); committed != SQLITE_OK)
        return db.fail(committed);
    return kErrorSuccess;
}

RegStatus RegCloseKey(RegKey hKey)
{
    if (isRoot(hKey))
        return kErrorSuccess;
    return handles().erase(hKey) ? kErrorSuccess : kErrorInvalidHandle;
}

RegStatus RegEnumKeyExA(RegKey hKey, std::uint32_t dwIndex, char *lpName, std::uint32_t *lpcchName)
{
    OpenKey scratch;
    const OpenKey *key = keyOf(hKey, scratch);
    if (!key)
        return kErrorInvalidHandle;
    if (!(key->access & kKeyEnumerateSubKeys))
        return kErrorAccessDenied;
    if (!lpName || !lpcchName)
        return kErrorInvalidParameter;
    Store &db = store();
    if (RegStatus status = db.connect(false))
        return status == kErrorFileNotFound ? kErrorNoMoreItems : status;
    if (!db.hasSchema())
        return kErrorNoMoreItems;
    RegStatus status = kErrorSuccess;
    auto stmt = db.statement(
        "SELECT name FROM keys WHERE parent=?1 ORDER BY name LIMIT 1 OFFSET ?2", &status);
    if (!stmt)
        return status;
    sqlite3_bind_int64(stmt, 1, key->id);
    sqlite3_bind_int64(stmt, 2, dwIndex);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? kErrorNoMoreItems : db.fail(rc);
    auto size = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, 0));
    if (size + 1 > *lpcchName)
        return kErrorMoreData;
    std::memcpy(lpName, sqlite3_column_text(stmt, 0), size + 1);
    *lpcchName = size;
    return kErrorSuccess;
}

RegStatus RegEnumValueA(RegKey hKey, std::uint32_t dwIndex, char *lpValueName,
                        std::uint32_t *lpcchValueName, std::uint32_t *lpType, unsigned char *lpData,
                        std::uint32_t *lpcbData)
{
    OpenKey scratch;
    const OpenKey *key = keyOf(hKey, scratch);
    if (!key)
        return kErrorInvalidHandle;
    if (!(key->access & kKeyQueryValue))
        return kErrorAccessDenied;
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData))
        return kErrorInvalidParameter;
    Store &db = store();
    if (RegStatus status = db.connect(false))
        return status == kErrorFileNotFound ? kErrorNoMoreItems : status;
    if (!db.hasSchema())
        return kErrorNoMoreItems;
    RegStatus status = kErrorSuccess;
    auto stmt = db.statement(
        "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY name LIMIT 1 OFFSET ?2", &status);
    if (!stmt)
        return status;
    sqlite3_bind_int64(stmt, 1, key->id);
    sqlite3_bind_int64(stmt, 2, dwIndex);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? kErrorNoMoreItems : db.fail(rc);
    auto nameSize = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, 0));
    auto dataSize = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, 2));
    if (nameSize + 1 > *lpcchValueName || (lpData && dataSize > *lpcbData)) {
        if (lpcbData)
            *lpcbData = dataSize;
        return kErrorMoreData;
    }
    std::memcpy(lpValueName, sqlite3_column_text(stmt, 0), nameSize + 1);
    *lpcchValueName = nameSize;
    if (lpType)
        *lpType = static_cast<std::uint32_t>(sqlite3_column_int64(stmt, 1));
    if (lpData && dataSize)
        std::memcpy(lpData, sqlite3_column_blob(stmt, 2), dataSize);
    if (lpcbData)
        *lpcbData = dataSize;
    return kErrorSuccess;
}

RegStatus RegDeleteValueA(RegKey hKey, const char *lpValueName)
{
    OpenKey scratch;
    const OpenKey *key = keyOf(hKey, scratch);
    if (!key)
        return kErrorInvalidHandle;
    if (!(key->access & kKeySetValue))
        return kErrorAccessDenied;
    Store &db = store();
    if (RegStatus status = db.connect(false))
        return status;
    RegStatus status = kErrorSuccess;
    auto stmt = db.statement("DELETE FROM vals WHERE key=?1 AND name=?2", &status);
    if (!stmt)
        return status;
    sqlite3_bind_int64(stmt, 1, key->id);
    sqlite3_bind_text(stmt, 2, lpValueName ? lpValueName : "", -1, SQLITE_STATIC);
    if ((status = stepDone(stmt)))
        return status;
    return sqlite3_changes(db.db()) ? kErrorSuccess : kErrorFileNotFound;
}

} // namespace platform
