#pragma once
// What the registry functions over the SQLite store share: the open keys of this process and
// their handles, key paths and their rows. Used by registry_sqlite*.cpp only.
#include "registry.h"
#include "registry_sqlite_store.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform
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

bool isRoot(RegKey key);
RegKey newHandle(const OpenKey &key);
bool closeHandle(RegKey handle);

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
KeyAccess keyFor(RegKey handle, std::uint32_t access, Needs needs, bool validArguments = true);

// A sub-key path split at its backslashes.
std::vector<std::string> components(const char *subKey);
bool hasEmptyComponent(const std::vector<std::string> &parts);
std::string joined(const std::string &base, const std::string &part);
// The path of `subKey` below `key`; nothing when a level of it is empty.
std::optional<std::string> pathBelow(const OpenKey &key, const char *subKey);

struct FoundKey {
    sqlite3_int64 id = 0;
    RegStatus status = kErrorSuccess; // 2 when there is no such key
};
// The row of root\path.
FoundKey findKey(RegKey root, const std::string &path);

// Ends the listings in progress on a handle that is being closed.
void forgetListings(RegKey handle);

// Copies a text column of the current row, with its NUL, into a buffer of *capacity chars.
[[nodiscard]] RegStatus copyName(sqlite3_stmt *stmt, int column, char *name,
                                 std::uint32_t *capacity);

} // namespace platform
