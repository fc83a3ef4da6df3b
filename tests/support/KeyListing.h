#pragma once
// Every value of a key, straight from the store's own functions (the SQLite store, or advapi32 on
// Windows), for tests that look at what was stored. A value longer than the buffer is read again
// with room for it, and a listing that fails on its way fails the test with its status: a listing
// never ends early without saying so.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace storetest
{

struct StoredValue {
    std::string name;
    std::uint32_t type = 0;
    std::string data; // the bytes as stored
};

// The values of root\subKey in the store's order; nothing when the key cannot be opened.
inline std::optional<std::vector<StoredValue>> listValues(platform::RegKey root,
                                                          const std::string &subKey)
{
    platform::RegKey key = 0;
    if (platform::RegOpenKeyExA(root, subKey.c_str(), 0, platform::kKeyRead, &key))
        return std::nullopt;
    std::vector<StoredValue> values;
    std::vector<unsigned char> data(256);
    for (std::uint32_t i = 0;;) {
        char name[256];
        std::uint32_t nameLength = sizeof name, size = std::uint32_t(data.size()), type = 0;
        platform::RegStatus status =
            platform::RegEnumValueA(key, i, name, &nameLength, &type, data.data(), &size);
        if (status == platform::kErrorMoreData && size > data.size()) {
            data.resize(size); // the same value again, with room for it
            continue;
        }
        if (status == platform::kErrorNoMoreItems)
            break;
        if (status != platform::kErrorSuccess) {
            ADD_FAILURE() << "listing " << subKey << " stopped at value " << i << ": status "
                          << status;
            break;
        }
        values.push_back({std::string(name, nameLength), type,
                          std::string(reinterpret_cast<char *>(data.data()), size)});
        ++i;
    }
    platform::CloseReadKey(key);
    return values;
}

// Each value's name with its bytes.
inline std::optional<std::map<std::string, std::string>> valueTexts(platform::RegKey root,
                                                                    const std::string &subKey)
{
    std::optional<std::vector<StoredValue>> values = listValues(root, subKey);
    if (!values)
        return std::nullopt;
    std::map<std::string, std::string> texts;
    for (const StoredValue &value : *values)
        texts[value.name] = value.data;
    return texts;
}

} // namespace storetest
