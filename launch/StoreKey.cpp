/*
 * Copies registry keys whole between the launcher's store and the key trees that the bridge
 * exchanges. A tree is a flat list of keys, each with its path below the top key and its values.
 * readKey and writeKey turn a key into such a list and back; mirrorHandBack writes one list twice,
 * as the game key and as the record of the last hand-back, and lastHandBack reads that record only
 * for the prefix it was written for. Registry failures travel up as a status, except in
 * lastHandBack, where they count as no record.
 */
#include "StoreKey.h"

#include "platform/registrytransaction.h"
#include "settings/GameSettings.h"

namespace launch
{
namespace
{

using namespace platform;

// The launcher's own key, never the client's: what Wine held at the last hand-back, and from
// which prefix. In the store rather than a file beside it, so that it changes in the same
// transaction as the game key: the two never tell different stories.
constexpr const char *kLastHandBackKey = "Software\\Kestrin Realm Launcher\\Wine hand-back";
constexpr const char *kPrefixValue = "Prefix";
constexpr const char *kKeyBelow = "Key";

// Closes the key when it goes. Its keys are read, or written inside one transaction
// (mirrorHandBack), whose end says whether the writes held: a close has nothing to add.
class OpenKey
{
public:
    RegKey key = 0;
    ~OpenKey()
    {
        if (key)
            (void)RegCloseKey(key);
    }
};

RegStatus readValues(RegKey key, std::vector<winebridge::Value> &values)
{
    std::string name(16384, '\0'), data(256, '\0');
    for (std::uint32_t index = 0;; ++index) {
        // Both lengths go in as room and come back as length used, so they are set anew for every
        // value.
        std::uint32_t nameLength = std::uint32_t(name.size()), type = 0,
                      size = std::uint32_t(data.size());
        RegStatus status = RegEnumValueA(key, index, name.data(), &nameLength, &type,
                                         reinterpret_cast<unsigned char *>(data.data()), &size);
        // Size now holds what the value needs, and the same index is asked again: for 1000 bytes
        // at index 0, the buffer grows to 1000, the index wraps below zero and the loop's
        // increment brings it back to 0, which unsigned arithmetic allows.
        if (status == kErrorMoreData) {
            data.resize(size);
            --index;
            continue;
        }
        if (status == kErrorNoMoreItems)
            return kErrorSuccess;
        if (status)
            return status;
        // Cut to the lengths returned, since the buffers are larger and may still hold bytes of an
        // earlier value.
        values.push_back({name.substr(0, nameLength), type, data.substr(0, size)});
    }
}

// `key`'s values and then each sub-key's, below it, into `tree`.
RegStatus readTree(RegKey key, const std::string &path, winebridge::KeyTree &tree)
{
    // A key is entered before its sub-keys and filled before the recursion, while it is still the
    // last entry. A top key with A, A\B and C gives the paths "", "A", "A\B", "C".
    tree.push_back({path, {}});
    if (RegStatus status = readValues(key, tree.back().values))
        return status;
    std::vector<std::string> subKeys;
    char name[256];
    for (std::uint32_t index = 0;; ++index) {
        std::uint32_t length = sizeof name;
        RegStatus status = RegEnumKeyExA(key, index, name, &length);
        if (status == kErrorNoMoreItems)
            break;
        if (status)
            return status;
        subKeys.emplace_back(name, length);
    }
    for (const std::string &subKey : subKeys) {
        OpenKey sub;
        if (RegStatus status = RegOpenKeyExA(key, subKey.c_str(), 0, kKeyRead, &sub.key))
            return status;
        const std::string subPath = path.empty() ? subKey : path + "\\" + subKey;
        if (RegStatus status = readTree(sub.key, subPath, tree))
            return status;
    }
    return kErrorSuccess;
}

RegStatus readKey(RegKey root, const std::string &path, std::optional<winebridge::KeyTree> &tree)
{
    tree.reset();
    OpenKey key;
    if (RegStatus status = RegOpenKeyExA(root, path.c_str(), 0, kKeyRead, &key.key))
        return status;
    // Read into a local list first, so that a failure halfway leaves the caller with no tree, not
    // with part of one.
    winebridge::KeyTree read;
    if (RegStatus status = readTree(key.key, "", read))
        return status;
    tree = std::move(read);
    return kErrorSuccess;
}

// root\path made to hold `tree` and nothing else; without a tree, root\path goes.
RegStatus writeKey(RegKey root, const std::string &path,
                   const std::optional<winebridge::KeyTree> &tree)
{
    if (!tree) {
        // A key that is already absent is the result wanted, so it counts as success.
        RegStatus status = RegDeleteTreeA(root, path.c_str());
        return status == kErrorFileNotFound ? RegStatus(kErrorSuccess) : status;
    }
    OpenKey key;
    if (RegStatus status = RegCreateKeyA(root, path.c_str(), &key.key))
        return status;
    // With no sub-key named, this empties the key but keeps it; without it, values and sub-keys
    // that the tree no longer has would survive.
    if (RegStatus status = RegDeleteTreeA(key.key, nullptr))
        return status;
    for (const winebridge::Key &each : *tree) {
        OpenKey sub;
        // The empty path is the top key itself, already open, so sub stays 0 and the values go to
        // key. Other keys are created even when they have no values.
        if (!each.path.empty())
            if (RegStatus status = RegCreateKeyA(key.key, each.path.c_str(), &sub.key))
                return status;
        for (const winebridge::Value &value : each.values)
            if (RegStatus status =
                    RegSetValueExA(sub.key ? sub.key : key.key, value.name.c_str(), 0, value.type,
                                   reinterpret_cast<const unsigned char *>(value.data.data()),
                                   std::uint32_t(value.data.size())))
                return status;
    }
    return kErrorSuccess;
}

} // namespace

std::string gameKeyBelowRoot()
{
    // Drops the root's name up to the first backslash: "Root\A\B" becomes "A\B".
    return settings::GameKeyPath.substr(settings::GameKeyPath.find('\\') + 1);
}

RegStatus readStoreKey(std::optional<winebridge::KeyTree> &tree)
{
    return readKey(kHkeyLocalMachine, gameKeyBelowRoot(), tree);
}

std::optional<winebridge::KeyTree> lastHandBack(const std::string &prefix)
{
    OpenKey key;
    char stored[4096];
    std::uint32_t size = sizeof stored, type = 0;
    // The prefix is stored without a terminating zero, so exactly size bytes are compared. One
    // longer than the buffer fails the query and counts as no record.
    if (RegOpenKeyExA(kHkeyCurrentUser, kLastHandBackKey, 0, kKeyRead, &key.key) ||
        RegQueryValueExA(key.key, kPrefixValue, nullptr, &type,
                         reinterpret_cast<unsigned char *>(stored), &size) ||
        type != kRegSz || std::string(stored, size) != prefix)
        return std::nullopt;
    std::optional<winebridge::KeyTree> tree;
    // Also the way out when Wine had no game key at the last hand-back: the prefix is then
    // recorded, but no key below it.
    if (readKey(key.key, kKeyBelow, tree))
        return std::nullopt;
    return tree;
}

RegStatus mirrorHandBack(const winebridge::HandBack &handBack)
{
    // A status other than success ends the body at once, so the game key is not changed without
    // its record.
    return RegInOneTransaction([&]() -> RegStatus {
        if (RegStatus status = writeKey(kHkeyLocalMachine, gameKeyBelowRoot(), handBack.key))
            return status;
        OpenKey last;
        if (RegStatus status = RegCreateKeyA(kHkeyCurrentUser, kLastHandBackKey, &last.key))
            return status;
        if (RegStatus status =
                RegSetValueExA(last.key, kPrefixValue, 0, kRegSz,
                               reinterpret_cast<const unsigned char *>(handBack.prefix.data()),
                               std::uint32_t(handBack.prefix.size())))
            return status;
        return writeKey(last.key, kKeyBelow, handBack.key);
    });
}

} // namespace launch
