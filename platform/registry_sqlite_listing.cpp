// The registry functions over the SQLite store that only the store tool uses: listing a key,
// removing a value, removing a whole tree.
#include "registry.h"
#include "registry_sqlite_keys.h"

#include <cstring>

namespace platform
{

RegStatus RegEnumKeyExA(RegKey hKey, std::uint32_t dwIndex, char *lpName, std::uint32_t *lpcchName)
{
    KeyAccess key = keyFor(hKey, kKeyEnumerateSubKeys, Needs::File, lpName && lpcchName);
    if (key.status)
        return key.status == kErrorFileNotFound ? kErrorNoMoreItems : key.status;
    SqliteStore &db = SqliteStore::instance();
    auto stmt =
        db.statement("SELECT name FROM keys WHERE parent=?1 ORDER BY name LIMIT 1 OFFSET ?2");
    if (!stmt)
        return stmt.status();
    sqlite3_bind_int64(stmt, 1, key.key.id);
    sqlite3_bind_int64(stmt, 2, dwIndex);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? kErrorNoMoreItems : db.fail(rc);
    return copyName(stmt, 0, lpName, lpcchName);
}

RegStatus RegEnumValueA(RegKey hKey, std::uint32_t dwIndex, char *lpValueName,
                        std::uint32_t *lpcchValueName, std::uint32_t *lpType, unsigned char *lpData,
                        std::uint32_t *lpcbData)
{
    KeyAccess key = keyFor(hKey, kKeyQueryValue, Needs::File,
                           lpValueName && lpcchValueName && (!lpData || lpcbData));
    if (key.status)
        return key.status == kErrorFileNotFound ? kErrorNoMoreItems : key.status;
    SqliteStore &db = SqliteStore::instance();
    auto stmt = db.statement(
        "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY name LIMIT 1 OFFSET ?2");
    if (!stmt)
        return stmt.status();
    sqlite3_bind_int64(stmt, 1, key.key.id);
    sqlite3_bind_int64(stmt, 2, dwIndex);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? kErrorNoMoreItems : db.fail(rc);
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
