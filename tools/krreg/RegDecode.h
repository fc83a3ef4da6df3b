#pragma once
// The text of a .reg file, decoded from the encoding its first bytes and its header line give,
// and cut into lines as regedit cuts them (at CR LF, LF or CR). Used by RegImport.cpp.
#include "RegImport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krreg
{

struct DecodedText {
    std::u16string text;
    bool ansi = false;  // REGEDIT4: hex texts are in the ANSI code page
    std::string format; // e.g. "REGEDIT4 in code page 1252"
    std::optional<ParseError> error;
};

// The file's text from its header line on; an error for a file that is neither of the two
// formats, or holds what its encoding cannot carry.
DecodedText decodeRegFile(const std::string &bytes);

std::vector<std::u16string_view> splitLines(const std::u16string &text);

// The column (from 1, in characters) of the UTF-16 unit at `unit`.
std::size_t columnOf(std::u16string_view line, std::size_t unit);

// Appends UTF-16 text as UTF-8; the index of a lone surrogate (and then out is incomplete), or
// npos.
std::size_t appendUtf8(std::u16string_view text, std::string &out);

} // namespace krreg
