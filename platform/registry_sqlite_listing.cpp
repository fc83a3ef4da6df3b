// The registry functions over the SQLite store that only the store tool uses: listing a key,
// removing a value, removing a whole tree.
#include "registry.h"
#include "registry_sqlite_keys.h"

#include <cstring>
#include <map>
#include <optional>

namespace platform
{
namespace
{

// A listing in progress: one statement per open key and kind of listing, stepped on from row to
// row as the callers ask for index after index, so that a whole listing is one pass. Asked for
// another index (or after the statement was reset for a write), it starts again at that index.
enum class Kind { SubKeys, Values };
struct Cursor {
    sqlite3_stmt *stmt = nullptr;
    unsigned generation = 0, reads = 0;
    sqlite3_int64 keyId = 0;
    std::uint32_t index = 0; // the row it stands on
    bool onRow = false;
};

std::map<std::pair<RegKey, Kind>, Cursor> &cursors()
{
    static std::map<std::pair<RegKey, Kind>, Cursor> open;
    return open;
}

// The row at `index` of what a key lists, in name order; a key that is gone, or an index past
// the end, has no more items. On success the returned statement stands on the row.
struct ListedRow {
    RegStatus status = kErrorSuccess;
    sqlite3_stmt *stmt = nullptr;
};

ListedRow rowAt(RegKey hKey, std::uint32_t access, bool validArguments, Kind kind,
                std::uint32_t index)
{
    KeyAccess key = keyFor(hKey, access, Needs::File, validArguments);
    if (key.status)
        return {key.status == kErrorFileNotFound ? RegStatus(kErrorNoMoreItems) : key.status,
                nullptr};
    SqliteStore &db = SqliteStore::instance();
    Cursor &cursor = cursors()[{hKey, kind}];
    if (cursor.stmt && cursor.generation != db.generation())
        cursor = {}; // the connection went, and its statements with it
    if (!cursor.stmt) {
        RegStatus status = kErrorSuccess;
        cursor.stmt = db.ownStatement(
            kind == Kind::SubKeys
                ? "SELECT name FROM keys WHERE parent=?1 ORDER BY name LIMIT -1 OFFSET ?2"
                : "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY name LIMIT -1 "
                  "OFFSET ?2",
            &status);
        if (!cursor.stmt)
            return {status, nullptr};
        cursor.generation = db.generation();
    }
    const bool current = cursor.onRow && cursor.reads == db.reads() && cursor.keyId == key.key.id;
    if (current && index == cursor.index)
        return {kErrorSuccess, cursor.stmt};
    if (!current || index != cursor.index + 1) {
        sqlite3_reset(cursor.stmt);
        sqlite3_bind_int64(cursor.stmt, 1, key.key.id);
        sqlite3_bind_int64(cursor.stmt, 2, index);
        cursor.keyId = key.key.id;
        cursor.reads = db.reads();
    }
    cursor.index = index;
    int rc = sqlite3_step(cursor.stmt);
    cursor.onRow = rc == SQLITE_ROW;
    if (cursor.onRow)
        return {kErrorSuccess, cursor.stmt};
    sqlite3_reset(cursor.stmt); // the listing's read of the file ends with it
    if (rc == SQLITE_DONE)
        return {kErrorNoMoreItems, nullptr};
    RegStatus status = db.fail(rc);
    return {status, nullptr};
}

} // namespace

void forgetListings(RegKey handle)
{
    for (Kind kind : {Kind::SubKeys, Kind::Values}) {
        auto found = cursors().find({handle, kind});
        if (found == cursors().end())
            continue;
        if (found->second.stmt && found->second.generation == SqliteStore::instance().generation())
            SqliteStore::instance().release(found->second.stmt);
        cursors().erase(found);
    }
}

RegStatus RegEnumKeyExA(RegKey hKey, std::uint32_t dwIndex, char *lpName, std::uint32_t *lpcchName)
{
    ListedRow row = rowAt(hKey, kKeyEnumerateSubKeys, lpName && lpcchName, Kind::SubKeys, dwIndex);
    return row.status ? row.status : copyName(row.stmt, 0, lpName, lpcchName);
}

RegStatus RegEnumValueA(RegKey hKey, std::uint32_t dwIndex, char *lpValueName,
                        std::uint32_t *lpcchValueName, std::uint32_t *lpType, unsigned char *lpData,
                        std::uint32_t *lpcbData)
{
    ListedRow row =
        rowAt(hKey, kKeyQueryValue, lpValueName && lpcchValueName && (!lpData || lpcbData),
              Kind::Values, dwIndex);
    if (row.status)
        return row.status;
    sqlite3_stmt *stmt = row.stmt;
    auto dataSize = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, 2));
    RegStatus status = lpData && dataSize > *lpcbData
                           ? RegStatus(kErrorMoreData)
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
    if (RegStatus status = db.connectToWrite(false))
        return status;
    db.releaseReads();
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
