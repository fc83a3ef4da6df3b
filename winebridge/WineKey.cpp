/*
 * Reads a registry key and what lies below it into a flat list, parents before their sub-keys,
 * with paths relative to the game key and an empty path for that key itself. Writing has two
 * stages: the difference between the held and the wanted list is worked out in memory, with names
 * and texts already in UTF-16, and is then applied as deletions, key creation and value writes.
 * Failures travel as texts, an empty one meaning success.
 */
#include "WineKey.h"

#include "WideText.h"
#include "handover/OneTruth.h"

#include <map>

namespace winebridge
{
namespace
{

bool isText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// One key's values, then its sub-keys' below it, into `tree`.
std::string readKey(HKEY key, const std::string &path, KeyTree &tree)
{
    DWORD subKeys = 0, longestName = 0, longestData = 0;
    LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                   nullptr, &longestName, &longestData, nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        return "cannot look into the key " + path + ": " + errorText(status);
    tree.push_back({path, {}});
    // The longest name is reported without its terminator, for which RegEnumValueW needs room,
    // hence the 1. Should a value outgrow these buffers in the meantime, the call fails and so
    // does the whole read; nothing is cut short.
    std::wstring name(longestName + 1, L'\0');
    std::string data(longestData + 2, '\0');
    for (DWORD index = 0;; ++index) {
        // Set anew each round, since the call overwrites both lengths with those of the value it
        // read.
        DWORD nameLength = DWORD(name.size()), type = 0, size = DWORD(data.size());
        status = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                               reinterpret_cast<BYTE *>(data.data()), &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            return "cannot read the values of the key " + path + ": " + errorText(status);
        // Now the bytes stored, not the buffer's size: "abc" with its terminator is 8 bytes and
        // becomes 4 characters.
        std::string bytes = data.substr(0, size);
        if (isText(type)) // exactly the characters stored, NULs included; UTF-8 for the store
            bytes = toUtf8(std::wstring(reinterpret_cast<const wchar_t *>(data.data()), size / 2));
        // The last entry is still this key, because sub-keys are appended only after this loop.
        tree.back().values.push_back(
            {toUtf8(std::wstring(name.data(), nameLength)), type, std::move(bytes)});
    }
    // The count was taken at the start, so a sub-key that vanishes meanwhile ends in a failure
    // rather than a shorter tree.
    for (DWORD index = 0; index < subKeys; ++index) {
        wchar_t subName[256];
        DWORD subLength = 256;
        if ((status = RegEnumKeyExW(key, index, subName, &subLength, nullptr, nullptr, nullptr,
                                    nullptr)) != ERROR_SUCCESS)
            return "cannot list the sub-keys of the key " + path + ": " + errorText(status);
        // The top key's path is empty, so its sub-key A is "A", without a leading backslash, and B
        // below that is "A\B".
        const std::string subPath =
            (path.empty() ? "" : path + "\\") + toUtf8(std::wstring(subName, subLength));
        HKEY sub = nullptr;
        if ((status = RegOpenKeyExW(key, subName, 0, KEY_READ | KEY_WOW64_32KEY, &sub)) !=
            ERROR_SUCCESS)
            return "cannot open the key " + subPath + ": " + errorText(status);
        std::string failure = readKey(sub, subPath, tree);
        RegCloseKey(sub);
        if (!failure.empty())
            return failure;
    }
    return {};
}

// A value as it is to be written: its data in UTF-16 for a text; false for a text that is no
// UTF-8.
bool wineBytes(const Value &value, std::wstring &wide, std::string &bytes)
{
    bytes = wineData(value);
    if (!isText(value.type))
        return true;
    if (!fromUtf8(bytes, wide))
        return false;
    bytes.assign(reinterpret_cast<const char *>(wide.data()), wide.size() * sizeof(wchar_t));
    return true;
}

// One value that Wine lacks or holds differently, converted beforehand so that only the registry
// itself can still refuse it.
struct Write {
    std::string key; // below the game key
    std::wstring name;
    DWORD type;
    std::string bytes;
    std::string shownName;
};

// What makes the key `wanted` out of `now`: sub-keys to go (the topmost of each tree), values to
// go, every key that is to be there, and the writes. Empty, or why nothing can be written.
struct Changes {
    std::vector<std::wstring> goneKeys;
    std::vector<std::pair<std::wstring, std::wstring>> goneValues; // key, name
    // One for each key of `wanted`, in its order: writeWineKey pairs the two by index.
    std::vector<std::wstring> keys;
    std::vector<Write> writes;
};

std::string changesFor(const std::optional<KeyTree> &now, const KeyTree &wanted, Changes &changes)
{
    std::map<std::string, std::map<std::string, const Value *>> current, kept;
    if (now) // pointers into `now` itself, which outlives them
        for (const Key &key : *now) {
            auto &values = current[key.path];
            for (const Value &value : key.values)
                values[value.name] = &value;
        }
    for (const Key &key : wanted) {
        // Enters the key even if it has no values; otherwise the loop over `current` would take it
        // for a deleted one.
        kept[key.path];
        changes.keys.emplace_back();
        if (!fromUtf8(key.path, changes.keys.back()))
            return "the key \"" + key.path + "\" is not UTF-8 text; nothing was written";
        // Adds an empty entry for a key that Wine lacks, so all its values are written. The entry
        // does no harm below, where `kept` has the same path.
        const auto &there = current[key.path];
        for (const Value &value : key.values) {
            kept[key.path][value.name] = &value;
            auto found = there.find(value.name);
            // Both sides go through wineData, so they are compared in the form that is written. A
            // different type alone is enough for a write.
            if (found != there.end() && found->second->type == value.type &&
                wineData(*found->second) == wineData(value))
                continue;
            Write write{key.path, {}, value.type, {}, value.name};
            std::wstring wide;
            if (!fromUtf8(value.name, write.name) || !wineBytes(value, wide, write.bytes))
                return "the value \"" + value.name + "\" is not UTF-8 text; nothing was written";
            changes.writes.push_back(std::move(write));
        }
    }
    // The map sorts a parent before its sub-keys, so the last deleted path is enough to compare
    // with: after A, "A\B" is skipped, while the backslash keeps "AB" from counting as below A.
    std::string lastGone = "\x01";
    for (const auto &[path, values] : current) {
        std::wstring widePath, wideName;
        if (!fromUtf8(path, widePath))
            continue; // read from Wine, so UTF-8 already
        if (!kept.count(path)) {
            if (path.rfind(lastGone + "\\", 0) != 0) // not below a key already gone
                changes.goneKeys.push_back(widePath), lastGone = path;
            continue;
        }
        for (const auto &entry : values)
            if (!kept[path].count(entry.first) && fromUtf8(entry.first, wideName))
                changes.goneValues.emplace_back(widePath, wideName);
    }
    return {};
}

} // namespace

// A missing key leaves `failure` untouched, so the caller must pass it in empty to tell the two
// empty results apart.
std::optional<KeyTree> readWineKey(const std::string &keyPath, std::string &failure)
{
    std::wstring wideKeyPath;
    fromUtf8(keyPath, wideKeyPath);
    HKEY key = nullptr;
    LONG status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, wideKeyPath.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key);
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (status != ERROR_SUCCESS) {
        failure = "cannot open the key: " + errorText(status);
        return std::nullopt;
    }
    KeyTree tree;
    failure = readKey(key, "", tree);
    RegCloseKey(key);
    if (!failure.empty())
        return std::nullopt;
    return tree;
}

std::string writeWineKey(const std::string &keyPath, const std::optional<KeyTree> &now,
                         const KeyTree &wanted)
{
    std::wstring wideKeyPath;
    Changes changes;
    if (!fromUtf8(keyPath, wideKeyPath))
        return "the key's path is not UTF-8 text";
    if (std::string failure = changesFor(now, wanted, changes); !failure.empty())
        return failure;
    HKEY root = nullptr;
    LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, wideKeyPath.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &root, nullptr);
    if (status != ERROR_SUCCESS)
        return "cannot open HKEY_LOCAL_MACHINE\\" + keyPath +
               " in Wine's registry: " + errorText(status) + "; nothing was written";
    std::string failure;
    // Deletions come first because the registry ignores case in names and the comparison does not:
    // when Foo becomes foo, Foo is deleted and foo written, and the reverse order would lose the
    // new one. A key that is not found counts as deleted, since it may have gone with its parent:
    // "A", "A B" and "A\C" sort in this order, so "A\C" is listed although A takes it along.
    for (const std::wstring &gone : changes.goneKeys)
        if ((status = RegDeleteTreeW(root, gone.c_str())) != ERROR_SUCCESS &&
            status != ERROR_FILE_NOT_FOUND && failure.empty())
            failure = "the key " + toUtf8(gone) + " cannot be deleted: " + errorText(status);
    for (const auto &[path, name] : changes.goneValues)
        if ((status = RegDeleteKeyValueW(root, path.c_str(), name.c_str())) != ERROR_SUCCESS &&
            failure.empty())
            failure = "the value \"" + toUtf8(name) + "\" cannot be deleted: " + errorText(status);
    std::map<std::string, HKEY> opened;
    // Any failed deletion stops this loop before its first key. Once it ends without failure, each
    // write finds its key's handle in `opened`.
    for (std::size_t i = 0; i < changes.keys.size() && failure.empty(); ++i) {
        HKEY key = nullptr;
        if ((status = RegCreateKeyExW(root, changes.keys[i].c_str(), 0, nullptr, 0,
                                      KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr)) !=
            ERROR_SUCCESS)
            failure =
                "the key " + toUtf8(changes.keys[i]) + " cannot be made: " + errorText(status);
        else
            opened[wanted[i].path] = key;
    }
    // Counts successes for the message: if the third of 5 writes fails, it says 2 of 5.
    std::size_t written = 0;
    for (const Write &write : changes.writes) {
        if (!failure.empty())
            break;
        status = RegSetValueExW(opened[write.key], write.name.c_str(), 0, write.type,
                                reinterpret_cast<const BYTE *>(write.bytes.data()),
                                DWORD(write.bytes.size()));
        if (status != ERROR_SUCCESS)
            failure = "the value \"" + write.shownName +
                      "\" cannot be written into Wine's registry: " + errorText(status) + "; " +
                      std::to_string(written) + " of " + std::to_string(changes.writes.size()) +
                      " values were written";
        else
            ++written;
    }
    // Reached after a failure too, so the handles opened until then are closed.
    for (const auto &entry : opened)
        RegCloseKey(entry.second);
    RegCloseKey(root);
    return failure.empty() ? failure : failure + ", and the game was not started";
}

} // namespace winebridge
