#pragma once
// Lets test failures show a handed-over key as its values: name, type and data in hex.
#include "handover/HandOver.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace winebridge
{

inline void PrintTo(const Value &value, std::ostream *out)
{
    *out << '"' << value.name << "\" type " << value.type << " data";
    for (unsigned char byte : value.data) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", byte);
        *out << hex;
    }
}

inline void PrintTo(const Key &key, std::ostream *out)
{
    *out << "[" << key.path << "]";
    for (const Value &value : key.values) {
        *out << "\n  ";
        PrintTo(value, out);
    }
    *out << "\n";
}

// The tree with each key's values in name order, as the launcher's store lists them (Wine lists
// them in the order they were made).
inline KeyTree byName(KeyTree tree)
{
    for (Key &key : tree)
        std::sort(key.values.begin(), key.values.end(),
                  [](const Value &a, const Value &b) { return a.name < b.name; });
    return tree;
}

} // namespace winebridge
