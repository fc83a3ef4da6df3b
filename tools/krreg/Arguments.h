#pragma once
// The command line of krreg: the operation, the key it names, and its options.
#include "platform/registry.h"

#include <optional>
#include <string>
#include <vector>

namespace krreg
{

constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

extern const char *const kUsage;

struct Key {
    platform::RegKey root = 0;
    std::string rootName;
    std::string path; // below the root
    std::string full() const { return path.empty() ? rootName : rootName + '\\' + path; }
    Key sub(const std::string &name) const { return {root, rootName, path + '\\' + name}; }
};

struct Arguments {
    std::string operation;
    Key key;
    std::optional<std::string> valueName, data, file;
    bool force = false, overwrite = false;
};

bool equalsNoCase(const std::string &a, const std::string &b);

// ROOT\Sub\Key with a short or full root name; nothing for a malformed key.
std::optional<Key> parseKey(const std::string &text);

// The arguments after the program's name; nothing when they are not valid, with the error
// printed and the usage shown.
std::optional<Arguments> parseArguments(const std::vector<std::string> &args);

} // namespace krreg
