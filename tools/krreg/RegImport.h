#pragma once
// A .reg file as regedit reads it, into the changes an import makes: "Windows Registry Editor
// Version 5.00" in UTF-16LE with its byte order mark or in UTF-8, or "REGEDIT4" in the player's
// ANSI code page (platform/ansicodepage.h); CR LF, LF or CR line ends. Keys ([KEY]) and their
// deletion ([-KEY]), values with @ for the default value, texts ("..."), dword:, hex: and every
// hex(N): type, hex data going on over lines that end in '\', value deletions ("name"=-),
// comments (;). The whole file is read before anything is changed: a file with any fault gives
// that fault and no change at all.
#include "Arguments.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace krreg
{

struct Change {
    enum class Kind { DeleteKey, CreateKey, SetValue, DeleteValue };
    Kind kind = Kind::CreateKey;
    Key key;
    std::string name; // the value's, in UTF-8; empty for the default value
    std::uint32_t type = 0;
    std::string data; // as the store keeps it: texts in UTF-8, with the NULs they came with
};

struct ParseError {
    std::size_t line = 0, column = 0; // from 1; the column counts characters
    std::string message;
};

struct ParsedRegFile {
    std::vector<Change> changes;
    std::optional<ParseError> error; // then no changes
    std::string format;              // which of the formats and encodings the file is in
};

ParsedRegFile parseRegFile(const std::string &bytes);

// Makes the changes in order, each value on the key of the key change before it; stops at the
// first failure and gives its status. A deletion of what is not there is no failure.
platform::RegStatus applyChanges(const std::vector<Change> &changes);

} // namespace krreg
