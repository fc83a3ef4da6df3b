#pragma once
// What the launcher and the Wine bridge tell each other, in both directions: the game settings
// key with its sub-keys, every value with its registry type and its data byte for byte, and where
// and how to start the client. Plain text fields with their lengths in front ("7:VKR.exe,"), so
// that any byte, line breaks and NULs included, travels as it is.
// Shared by the launcher (Linux) and the bridge (a Windows program under Wine).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace winebridge
{

using Values = std::vector<std::pair<std::string, std::string>>; // name, text

// A value as the registry keeps it. Texts (types 1, 2 and 7) are UTF-8 here, as the launcher's
// store keeps them, and UTF-16 in Wine; any other type's data is the same bytes on both sides.
struct Value {
    std::string name;
    std::uint32_t type = 1;
    std::string data;
    bool operator==(const Value &) const = default;
};
// One key: its path below the game settings key ("" for the key itself, "Sub\\Deeper" below it)
// and its values.
struct Key {
    std::string path;
    std::vector<Value> values;
    bool operator==(const Key &) const = default;
};
using KeyTree = std::vector<Key>; // the key first, then each sub-key below the one above it

// From the launcher to the bridge, on the bridge's standard input.
struct HandOver {
    std::string program;      // the client's file name in its folder, "VKR.exe"
    std::string clientFolder; // a Unix path
    int windowStyle = 0;      // SW_* for the client
    std::string handBackFile; // Unix path for the key after the client's run; empty: none
    std::string prefix;       // the Wine prefix's folder, handed back with the key
    std::string keyPath;      // the game settings key below HKEY_LOCAL_MACHINE
    bool keyExists = false;   // whether the launcher's store holds the key at all
    KeyTree key;              // the key as the store holds it
    // What Wine held at the last hand-back from this prefix; nothing when there was none.
    std::optional<KeyTree> lastHandBack;
};

// What the bridge hands back after the client's run: the key as the client left it, and the
// prefix that holds it. No tree: Wine had no key.
struct HandBack {
    std::string prefix;
    std::optional<KeyTree> key;
    bool operator==(const HandBack &) const = default;
};

// The bridge's answer on its standard output, one line: "started <pid>" or "failed <text>".
inline constexpr const char *StartedWord = "started";
inline constexpr const char *FailedWord = "failed";

std::string encode(const HandOver &handOver);
// Nothing when the text is not a whole hand-over.
std::optional<HandOver> decodeHandOver(const std::string &text);

std::string encode(const HandBack &handBack);
std::optional<HandBack> decodeHandBack(const std::string &text);

} // namespace winebridge
