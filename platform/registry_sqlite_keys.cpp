/*
 * Turns registry handles and sub-key paths into rows of the store's keys table. keyFor resolves a
 * handle, either a predefined root or an entry in the process-wide handle table, and checks access
 * and arguments before it connects the store. pathBelow joins a sub-key to an open key's path, and
 * findKey looks up such a path under its root.
 */
#include "registry_sqlite_keys.h"

#include <cstring>

namespace platform
{
namespace
{

// Open handles of this process.
std::map<RegKey, OpenKey> &handles()
{
    static std::map<RegKey, OpenKey> table;
    return table;
}

} // namespace

bool isRoot(RegKey key)
{
    return key >= kHkeyClassesRoot && key <= kHkeyDynData;
}

RegKey newHandle(const OpenKey &key)
{
    static RegKey next = 0x1000;
    RegKey handle = next;
    next += 4;
    handles()[handle] = key;
    return handle;
}

KeyAccess keyFor(RegKey handle, std::uint32_t access, Needs needs, bool validArguments)
{
    KeyAccess result;
    if (isRoot(handle)) {
        // Root ids follow the order of the handles, as kStoreSchema inserts them:
        // HKEY_LOCAL_MACHINE, two above the first root, gets 2 + 1 = 3. Changing one side alone
        // would point roots at the wrong rows.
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

std::optional<std::string> pathBelow(const OpenKey &key, const char *subKey)
{
    auto parts = components(subKey);
    if (hasEmptyComponent(parts))
        return std::nullopt;
    std::string path = key.path;
    for (const auto &part : parts)
        path = joined(path, part);
    return path;
}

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
    return {0, rc == SQLITE_DONE ? RegStatus(kErrorFileNotFound) : db.fail(rc)};
}

RegStatus copyName(sqlite3_stmt *stmt, int column, char *name, std::uint32_t *capacity)
{
    auto size = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, column));
    // The capacity counts the NUL on the way in but not on the way out: a name of 4 chars needs 5
    // and sets 4. When the name does not fit, buffer and capacity stay as they were.
    if (size + 1 > *capacity)
        return kErrorMoreData;
    std::memcpy(name, sqlite3_column_text(stmt, column), size + 1);
    *capacity = size;
    return kErrorSuccess;
}

bool closeHandle(RegKey handle)
{
    return handles().erase(handle) != 0;
}

} // namespace platform
