#pragma once
// What the launcher and the Wine bridge tell each other, in both directions: the game settings
// key's values, and where and how to start the client. Plain text fields with their lengths in
// front ("7:VKR.exe,"), so that any byte of a value, line breaks included, travels as it is.
// Shared by the launcher (Linux) and the bridge (a Windows program under Wine).
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace winebridge
{

using Values = std::vector<std::pair<std::string, std::string>>; // name, text

// From the launcher to the bridge, on the bridge's standard input.
struct HandOver {
    std::string program;      // the client's file name in its folder, "VKR.exe"
    std::string clientFolder; // a Unix path
    int windowStyle = 0;      // SW_* for the client
    std::string handBackFile; // Unix path for the values after the client's run; empty: none
    std::string keyPath;      // the game settings key below HKEY_LOCAL_MACHINE
    bool keyExists = false;   // whether the launcher's store holds the key at all
    Values values;            // every value of the key that the store holds
};

// The bridge's answer on its standard output, one line: "started <pid>" or "failed <text>".
inline constexpr const char *StartedWord = "started";
inline constexpr const char *FailedWord = "failed";

std::string encode(const HandOver &handOver);
// Nothing when the text is not a whole hand-over.
std::optional<HandOver> decodeHandOver(const std::string &text);

// The values the bridge hands back after the client's run, read from the client's key.
std::string encode(const Values &values);
std::optional<Values> decodeValues(const std::string &text);

} // namespace winebridge
