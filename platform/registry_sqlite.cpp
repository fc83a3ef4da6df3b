// The registry functions over the SQLite store. Keys are rows named by their whole path below a
// root; key and value names compare without regard to ASCII case, as the registry compares them;
// value data are kept byte for byte. Handles live in this process only.
#include "registry.h"
#include "registry_sqlite_store.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace platform
{
namespace
{

constexpr std::uint32_t kKeyQueryValue = 0x0001;
constexpr std::uint32_t kKeySetValue = 0x0002;
constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;

struct OpenKey {
    sqlite3_int64 id = 0;
    RegKey root = 0;
    std::string path; // below the root, components joined by '\'; empty for the root itself
    std::uint32_t access = 0;
};

bool isRoot(RegKey key)
{
    return key >= kHkeyClassesRoot && key <= kHkeyDynData;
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

// How far a function needs the store before it can look at the key.
enum class Needs {
    Nothing,  // the handle alone
    File,     // the database, when there is one
    Creation, // the database, created when there is none
};

// The key behind a handle with the status of reaching it, in the registry's order: 6 for an
// unknown handle, 5 when the handle lacks `access`, 87 for arguments that are not valid, else the
// store's status when `needs` asks for it.
struct KeyAccess {
    OpenKey key;
    RegStatus status = kErrorSuccess;
};

KeyAccess keyFor(RegKey handle, std::uint32_t access, Needs needs, bool validArguments = true)
{
    KeyAccess result;
    if (isRoot(handle)) {
        result.key = {sqlite3_int64(handle - kHkeyClassesRoot) + 1, handle, {}, kKeyAllAccess};
    } else if (auto found = handles().find(handle); found != handles().end()) {
        result.key = found->second;
    } else {
        result.status = kErrorInvalidHandle;
        return result;
    }
    if ((result.key.access & access) != access)
        result.status = kErrorAccessDenied;
    else if (!validArguments)
        result.status = kErrorInvalidParameter;
    else if (needs != Needs::Nothing)
        result.status = SqliteStore::instance().connect(needs == Needs::Creation);
    return result;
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

bool hasEmptyComponent(const std::vector<std::string> &parts)
{
    for (const auto &part : parts)
        if (part.empty())
            return true;
    return false;
}

std::string joined(const std::string &base, const std::string &part)
{
    return base.empty() ? part : base + '\\' + part;
}

struct FoundKey {
    sqlite3_int64 id = 0;
    RegStatus status = kErrorSuccess; // 2 when there is no such key
};

// The row of root\path.
FoundKey findKey(RegKey root, const std::string &path)
{
    SqliteStore &db = SqliteStore::instance();
    auto stmt = db.statement("SELECT id FROM keys WHERE root=?1 AND path=?2");
    if (!stmt)
        return {0, stmt.status()};
    sqlite3_bind_int64(stmt, 1, root);
    sqlite3_bind_text(stmt, 2, path.data(), int(path.size()), SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return {sqlite3_column_int64(stmt, 0), kErrorSuccess};
    return {0, rc == SQLITE_DONE ? kErrorFileNotFound : db.fail(rc)};
}

// Copies a column of the current row, with its NUL, into a caller's buffer of *capacity chars.
RegStatus copyName(sqlite3_stmt *stmt, int column, char *name, std::uint32_t *capacity)
{
    auto size = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, column));
    if (size + 1 > *capacity)
        return kErrorMoreData;
    std::memcpy(name, sqlite3_column_text(stmt, column), size + 1);
    *capacity = size;
    return kErrorSuccess;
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
    if (base.status == kErrorSuccess && !parts.empty())
        base.status = SqliteStore::instance().connect(false);
    if (base.status)
        return base.status;
    OpenKey key = base.key;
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
    KeyAccess key =
        keyFor(hKey, kKeySetValue, isRoot(hKey) ? Needs::Creation : Needs::File, lpData || !cbData);
    if (key.status)
        return key.status;
    SqliteStore &db = SqliteStore::instance();
    // One statement, so one committed transaction; it writes nothing when the key has gone.
    auto stmt =
        db.statement("INSERT INTO vals(key, name, type, data) SELECT ?1, ?2, ?3, ?4 "
                     "WHERE EXISTS(SELECT 1 FROM keys WHERE id=?1) "
                     "ON CONFLICT(key, name) DO UPDATE SET type=excluded.type, data=excluded.data");
    if (!stmt)
        return stmt.status();
    static const unsigned char empty = 0;
    sqlite3_bind_int64(stmt, 1, key.key.id);
    sqlite3_bind_text(stmt, 2, lpValueName ? lpValueName : "", -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 3, dwType);
    sqlite3_bind_blob(stmt, 4, cbData ? lpData : &empty, int(cbData), SQLITE_STATIC);
    if (RegStatus stepped = db.stepDone(stmt))
        return stepped;
    return sqlite3_changes(db.db()) ? kErrorSuccess : kErrorKeyDeleted;
}

RegStatus RegCreateKeyA(RegKey hKey, const char *lpSubKey, RegKey *phkResult)
{
    if (!phkResult)
        return kErrorInvalidParameter;
    auto parts = components(lpSubKey);
    KeyAccess base = keyFor(hKey, 0, Needs::Nothing, !hasEmptyComponent(parts));
    if (base.status == kErrorSuccess && !parts.empty())
        base.status = SqliteStore::instance().connect(true);
    if (base.status)
        return base.status;
    OpenKey key = base.key;
    key.access = kKeyAllAccess;
    if (parts.empty()) {
        *phkResult = newHandle(key);
        return kErrorSuccess;
    }
    SqliteStore &db = SqliteStore::instance();
    SqliteTransaction transaction(db);
    if (transaction.begun())
        return transaction.begun();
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
            found.id = sqlite3_last_insert_rowid(db.db());
        } else if (found.status) {
            return found.status;
        }
        key.id = found.id;
        key.path = path;
    }
    if (RegStatus status = transaction.commit())
        return status;
    *phkResult = newHandle(key);
    return kErrorSuccess;
}

RegStatus RegDeleteKeyA(RegKey hKey, const char *lpSubKey)
{
    auto parts = components(lpSubKey);
    KeyAccess base = keyFor(hKey, 0, Needs::Nothing);
    if (base.status)
        return base.status;
    if (hasEmptyComponent(parts))
        return kErrorFileNotFound;
    std::string path = base.key.path;
    for (const auto &part : parts)
        path = joined(path, part);
    if (path.empty())
        return kErrorAccessDenied; // a root key cannot be deleted
    SqliteStore &db = SqliteStore::instance();
    if (RegStatus status = db.connect(false))
        return status;
    SqliteTransaction transaction(db);
    if (transaction.begun())
        return transaction.begun();
    FoundKey found = findKey(base.key.root, path);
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
    if (isRoot(hKey))
        return kErrorSuccess;
    return handles().erase(hKey) ? kErrorSuccess : kErrorInvalidHandle;
}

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

} // namespace platform
