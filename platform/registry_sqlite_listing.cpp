// The registry functions over the SQLite store that only the store tool uses: listing a key,
// removing a value, removing a whole tree.
#include "registry.h"
#include "registry_sqlite_keys.h"

#include <cstring>
#include <optional>

namespace platform
{
namespace
{

// The row at `index` of what a key lists, in name order; a key that is gone, or an index past
// the end, has no more items.
struct ListedRow {
    RegStatus status = kErrorSuccess;
    std::optional<SqliteStore::Statement> stmt; // on the row when the status is success
};

ListedRow rowAt(RegKey hKey, std::uint32_t access, bool validArguments, const char *sql,
                std::uint32_t index)
{
    KeyAccess key = keyFor(hKey, access, Needs::File, validArguments);
    if (key.status)
        return {key.status == kErrorFileNotFound ? kErrorNoMoreItems : key.status, {}};
    SqliteStore &db = SqliteStore::instance();
    ListedRow row{kErrorSuccess, db.statement(sql)};
    sqlite3_stmt *stmt = *row.stmt;
    if (!stmt) {
        row.status = row.stmt->status();
        return row;
    }
    sqlite3_bind_int64(stmt, 1, key.key.id);
    sqlite3_bind_int64(stmt, 2, index);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        row.status = rc == SQLITE_DONE ? kErrorNoMoreItems : db.fail(rc);
    return row;
}

} // namespace

RegStatus RegEnumKeyExA(RegKey hKey, std::uint32_t dwIndex, char *lpName, std::uint32_t *lpcchName)
{
    ListedRow row =
        rowAt(hKey, kKeyEnumerateSubKeys, lpName && lpcchName,
              "SELECT name FROM keys WHERE parent=?1 ORDER BY name LIMIT 1 OFFSET ?2", dwIndex);
    return row.status ? row.status : copyName(*row.stmt, 0, lpName, lpcchName);
}

RegStatus RegEnumValueA(RegKey hKey, std::uint32_t dwIndex, char *lpValueName,
                        std::uint32_t *lpcchValueName, std::uint32_t *lpType, unsigned char *lpData,
                        std::uint32_t *lpcbData)
{
    ListedRow row = rowAt(
        hKey, kKeyQueryValue, lpValueName && lpcchValueName && (!lpData || lpcbData),
        "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY name LIMIT 1 OFFSET ?2", dwIndex);
    if (row.status)
        return row.status;
    sqlite3_stmt *stmt = *row.stmt;
    auto dataSize = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, 2));
    RegStatus status = lpData && dataSize > *lpcbData
                           ? kErrorMoreData
                           : copyName(stmt, 0, lpValueName, lpcchValueName);
    if (lpcbData)
        *lpcbData = dataSize;
    if (status)
        return status;
    if (lpType)
        *lpType = static_cast<std::uint32_t>(sqlite3_column_int64(stmt, 1));
    if (lpData && dataSize)
        std::memcpy(lpData, sqlite3_column_blob(stmt, 2), dataSize);
    return kErrorSuccess;
}

RegStatus RegDeleteValueA(RegKey hKey, const char *lpValueName)
{
    KeyAccess key = keyFor(hKey, kKeySetValue, Needs::File);
    if (key.status)
        return key.status;
    SqliteStore &db = SqliteStore::instance();
    auto stmt = db.statement("DELETE FROM vals WHERE key=?1 AND name=?2");
    if (!stmt)
        return stmt.status();
    sqlite3_bind_int64(stmt, 1, key.key.id);
    sqlite3_bind_text(stmt, 2, lpValueName ? lpValueName : "", -1, SQLITE_STATIC);
    if (RegStatus status = db.stepDone(stmt))
        return status;
    return sqlite3_changes(db.db()) ? kErrorSuccess : kErrorFileNotFound;
}

// One transaction, so that a tree is deleted whole or not at all.
RegStatus RegDeleteTreeA(RegKey hKey, const char *lpSubKey)
{
    KeyAccess base = keyFor(hKey, 0, Needs::Nothing);
    if (base.status)
        return base.status;
    std::optional<std::string> path = pathBelow(base.key, lpSubKey);
    if (!path)
        return kErrorFileNotFound;
    SqliteStore &db = SqliteStore::instance();
    if (RegStatus status = db.connect(false))
        return status;
    SqliteTransaction transaction(db);
    if (transaction.begun())
        return transaction.begun();
    FoundKey found = findKey(base.key.root, *path);
    if (found.status)
        return found.status;
    // Without a sub-key the key itself stays; a root key always does.
    const bool keepTop = *path == base.key.path || path->empty();
    for (const char *sql :
         {"WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT keys.id FROM keys JOIN tree "
          "ON keys.parent=tree.id) DELETE FROM vals WHERE key IN tree",
          "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT keys.id FROM keys JOIN tree "
          "ON keys.parent=tree.id) DELETE FROM keys WHERE id IN tree AND (id<>?1 OR NOT ?2)"}) {
        auto stmt = db.statement(sql);
        if (!stmt)
            return stmt.status();
        sqlite3_bind_int64(stmt, 1, found.id);
        sqlite3_bind_int(stmt, 2, keepTop);
        if (RegStatus status = db.stepDone(stmt))
            return status;
    }
    return transaction.commit();
}

} // namespace platform
