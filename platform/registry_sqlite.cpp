// The registry functions over the SQLite store that the launcher uses. Keys are rows named by
// their whole path below a root; key and value names compare without regard to ASCII case, as
// the registry compares them; value data are kept byte for byte. Handles live in this process only.
#include "registry.h"
#include "registry_sqlite_keys.h"

#include <cstring>

namespace platform
{
namespace
{

// The most data one value holds: what SQLite binds in one blob.
constexpr std::size_t kLongestData = 0x7fffffff;

// Data as a blob, also when it is empty: a null pointer would bind NULL, which no value holds.
void bindData(sqlite3_stmt *stmt, int column, const void *data, std::size_t size)
{
    static const unsigned char empty = 0;
    sqlite3_bind_blob(stmt, column, size ? data : &empty, int(size), SQLITE_STATIC);
}

// Whether value `name` of key `id` holds exactly this type and these data.
bool holdsAlready(SqliteStore &db, sqlite3_int64 id, const char *name, std::uint32_t type,
                  const unsigned char *data, std::uint32_t size)
{
    auto stmt = db.statement("SELECT type, data FROM vals WHERE key=?1 AND name=?2");
    if (!stmt)
        return false;
    sqlite3_bind_int64(stmt, 1, id);
    sqlite3_bind_text(stmt, 2, name ? name : "", -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) != SQLITE_ROW || sqlite3_column_int64(stmt, 0) != type)
        return false;
    const void *stored = sqlite3_column_blob(stmt, 1);
    return std::uint32_t(sqlite3_column_bytes(stmt, 1)) == size &&
           (size == 0 || std::memcmp(stored, data, size) == 0);
}

} // namespace

RegStatus RegOpenKeyExA(RegKey hKey, const char *lpSubKey, std::uint32_t, std::uint32_t samDesired,
                        RegKey *phkResult)
{
    if (!phkResult)
        return kErrorInvalidParameter;
    auto parts = components(lpSubKey);
    KeyAccess base = keyFor(hKey, 0, Needs::Nothing);
    if (base.status == kErrorSuccess && hasEmptyComponent(parts))
        base.status = kErrorFileNotFound;
    // With no sub-key named there is no row to look up: the new handle repeats the base key, and
    // the database is not connected for it.
    if (base.status == kErrorSuccess && !parts.empty())
        base.status = SqliteStore::instance().connect(false);
    if (base.status)
        return base.status;
    OpenKey key = base.key;
    // The new handle carries the access asked for here, not that of the handle it was opened
    // through.
    key.access = samDesired;
    if (!parts.empty()) {
        for (const auto &part : parts)
            key.path = joined(key.path, part);
        FoundKey found = findKey(key.root, key.path);
        if (found.status)
            return found.status;
        key.id = found.id;
    }
    *phkResult = newHandle(key);
    return kErrorSuccess;
}

RegStatus RegQueryValueExA(RegKey hKey, const char *lpValueName, std::uint32_t *,
                           std::uint32_t *lpType, unsigned char *lpData, std::uint32_t *lpcbData)
{
    KeyAccess key = keyFor(hKey, kKeyQueryValue, Needs::File, !(lpData && !lpcbData));
    if (key.status)
        return key.status;
    SqliteStore &db = SqliteStore::instance();
    auto stmt = db.statement("SELECT type, data FROM vals WHERE key=?1 AND name=?2");
    if (!stmt)
        return stmt.status();
    sqlite3_bind_int64(stmt, 1, key.key.id);
    sqlite3_bind_text(stmt, 2, lpValueName ? lpValueName : "", -1, SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? RegStatus(kErrorFileNotFound) : db.fail(rc);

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
    KeyAccess key = keyFor(hKey, kKeySetValue, isRoot(hKey) ? Needs::Creation : Needs::File,
                           (lpData || !cbData) && cbData <= kLongestData);
    if (key.status)
        return key.status;
    SqliteStore &db = SqliteStore::instance();
    // A value that holds these data already is left as it is, on a store that could be written:
    // nothing to write, and so no wait for the store's full check (the panel's load sets back
    // what it has just read).
    if (!db.readOnly() && holdsAlready(db, key.key.id, lpValueName, dwType, lpData, cbData))
        return kErrorSuccess;
    if (RegStatus status = db.connectToWrite(isRoot(hKey)))
        return status;
    // One statement, so one committed transaction; it writes nothing when the key has gone.
    auto stmt =
        db.statement("INSERT INTO vals(key, name, type, data) SELECT ?1, ?2, ?3, ?4 "
                     "WHERE EXISTS(SELECT 1 FROM keys WHERE id=?1) "
                     "ON CONFLICT(key, name) DO UPDATE SET type=excluded.type, data=excluded.data");
    if (!stmt)
        return stmt.status();
    db.releaseReads();
    sqlite3_bind_int64(stmt, 1, key.key.id);
    sqlite3_bind_text(stmt, 2, lpValueName ? lpValueName : "", -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 3, dwType);
    bindData(stmt, 4, lpData, cbData);
    if (RegStatus stepped = db.stepDone(stmt))
        return stepped;
    return sqlite3_changes(db.db()) ? kErrorSuccess : kErrorKeyDeleted;
}

namespace
{

// Rows for the levels of `parts` below `key` that are missing, inside the caller's transaction;
// `key` ends as the last level.
RegStatus createLevels(SqliteStore &db, OpenKey &key, const std::vector<std::string> &parts)
{
    // Each level is found or inserted before the next, since its id becomes the next one's parent.
    // With A present and B missing, A's id is taken over and B is inserted below it. A failure
    // midway leaves the earlier inserts for the caller's transaction to deal with.
    for (const auto &part : parts) {
        std::string path = joined(key.path, part);
        FoundKey found = findKey(key.root, path);
        if (found.status == kErrorFileNotFound) {
            auto insert =
                db.statement("INSERT INTO keys(root, path, parent, name) VALUES (?1, ?2, ?3, ?4)");
            if (!insert)
                return insert.status();
            sqlite3_bind_int64(insert, 1, key.root);
            sqlite3_bind_text(insert, 2, path.data(), int(path.size()), SQLITE_STATIC);
            sqlite3_bind_int64(insert, 3, key.id);
            sqlite3_bind_text(insert, 4, part.data(), int(part.size()), SQLITE_STATIC);
            if (RegStatus status = db.stepDone(insert))
                return status;
            // The id column is an INTEGER PRIMARY KEY, so the rowid of the insert is the key's id.
            found.id = sqlite3_last_insert_rowid(db.db());
        } else if (found.status) {
            return found.status;
        }
        key.id = found.id;
        key.path = path;
    }
    return kErrorSuccess;
}

// The key that root\subKey names, its levels made where missing, inside a transaction begun.
struct CreatedKey {
    // To be used only after checking status: when creating the levels fails, this is the last
    // level reached, not the key that was named.
    OpenKey key;
    RegStatus status = kErrorSuccess;
};
// Shared by RegCreateKeyA and RegSetTextValues, which call it with their transaction open so that
// missing levels are committed together with the rest. With no sub-key it returns the base key and
// writes nothing.
CreatedKey createdKey(RegKey hKey, const char *lpSubKey)
{
    auto parts = components(lpSubKey);
    KeyAccess base = keyFor(hKey, 0, Needs::Nothing, !hasEmptyComponent(parts));
    if (base.status == kErrorSuccess && !parts.empty())
        base.status = SqliteStore::instance().connect(true);
    CreatedKey created{base.key, base.status};
    // RegCreateKeyA has no access parameter, so a created key gets full access whatever the base
    // handle allowed.
    created.key.access = kKeyAllAccess;
    if (created.status == kErrorSuccess && !parts.empty())
        created.status = createLevels(SqliteStore::instance(), created.key, parts);
    return created;
}

} // namespace

RegStatus RegCreateKeyA(RegKey hKey, const char *lpSubKey, RegKey *phkResult)
{
    if (!phkResult)
        return kErrorInvalidParameter;
    if (components(lpSubKey).empty()) {
        CreatedKey root = createdKey(hKey, lpSubKey);
        if (root.status)
            return root.status;
        *phkResult = newHandle(root.key);
        return kErrorSuccess;
    }
    // Connected before the transaction begins: a connection may first have to make the store.
    if (KeyAccess base = keyFor(hKey, 0, Needs::Nothing, !hasEmptyComponent(components(lpSubKey)));
        base.status)
        return base.status;
    if (RegStatus status = SqliteStore::instance().connect(true))
        return status;
    // A key that is there already is opened, as a create opens it, without a write, and so
    // without waiting for the store's full check, which a write waits for.
    if (RegOpenKeyExA(hKey, lpSubKey, 0, kKeyAllAccess, phkResult) == kErrorSuccess)
        return kErrorSuccess;
    if (RegStatus status = SqliteStore::instance().connectToWrite(true))
        return status;
    SqliteTransaction transaction(SqliteStore::instance());
    if (transaction.begun())
        return transaction.begun();
    CreatedKey created = createdKey(hKey, lpSubKey);
    if (created.status)
        return created.status;
    if (RegStatus status = transaction.commit())
        return status;
    *phkResult = newHandle(created.key);
    return kErrorSuccess;
}

RegStatus RegSetValues(RegKey hKey, const char *lpSubKey, const RegValues &values)
{
    if (KeyAccess base = keyFor(hKey, 0, Needs::Nothing, !hasEmptyComponent(components(lpSubKey)));
        base.status)
        return base.status;
    for (const RegValue &value : values)
        if (value.data.size() > kLongestData)
            return kErrorInvalidParameter;
    SqliteStore &db = SqliteStore::instance();
    if (RegStatus status = db.connectToWrite(true))
        return status;
    SqliteTransaction transaction(db);
    if (transaction.begun())
        return transaction.begun();
    CreatedKey created = createdKey(hKey, lpSubKey);
    if (created.status)
        return created.status;
    for (const RegValue &value : values) {
        auto stmt = db.statement(
            "INSERT INTO vals(key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT(key, name) DO UPDATE SET type=excluded.type, data=excluded.data");
        if (!stmt)
            return stmt.status();
        sqlite3_bind_int64(stmt, 1, created.key.id);
        sqlite3_bind_text(stmt, 2, value.name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 3, value.type);
        bindData(stmt, 4, value.data.data(), value.data.size());
        if (RegStatus status = db.stepDone(stmt))
            return status;
    }
    return transaction.commit();
}

RegStatus RegDeleteKeyA(RegKey hKey, const char *lpSubKey)
{
    KeyAccess base = keyFor(hKey, 0, Needs::Nothing);
    if (base.status)
        return base.status;
    std::optional<std::string> path = pathBelow(base.key, lpSubKey);
    if (!path)
        return kErrorFileNotFound;
    if (path->empty())
        return kErrorAccessDenied; // a root key cannot be deleted
    SqliteStore &db = SqliteStore::instance();
    if (RegStatus status = db.connectToWrite(false))
        return status;
    SqliteTransaction transaction(db);
    if (transaction.begun())
        return transaction.begun();
    FoundKey found = findKey(base.key.root, *path);
    if (found.status)
        return found.status;
    auto children = db.statement("SELECT 1 FROM keys WHERE parent=?1 LIMIT 1");
    if (!children)
        return children.status();
    sqlite3_bind_int64(children, 1, found.id);
    int rc = sqlite3_step(children);
    if (rc == SQLITE_ROW)
        return kErrorAccessDenied; // as Windows: a key with sub-keys is not deleted
    if (rc != SQLITE_DONE)
        return db.fail(rc);
    for (const char *sql : {"DELETE FROM vals WHERE key=?1", "DELETE FROM keys WHERE id=?1"}) {
        auto stmt = db.statement(sql);
        if (!stmt)
            return stmt.status();
        sqlite3_bind_int64(stmt, 1, found.id);
        if (RegStatus status = db.stepDone(stmt))
            return status;
    }
    return transaction.commit();
}

RegStatus RegCloseKey(RegKey hKey)
{
    // The predefined roots are constants rather than handles made by newHandle, so closing one
    // releases nothing and it stays usable.
    if (isRoot(hKey))
        return kErrorSuccess;
    forgetListings(hKey);
    return closeHandle(hKey) ? kErrorSuccess : kErrorInvalidHandle;
}

} // namespace platform
