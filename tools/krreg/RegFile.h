#pragma once
// The .reg file that Windows' and Wine's regedit import: "Windows Registry Editor Version 5.00",
// UTF-16LE with its byte order mark, CR LF line ends.
#include "Arguments.h"
#include "Listing.h"

#include <string>

namespace krreg
{

// Stored texts are bytes; they are read as UTF-8 where they are valid UTF-8, else as Latin-1.
std::u16string toUtf16(const std::string &bytes);

// One value's line: "name"=data.
std::u16string exportLine(const Value &value);

// The key and its whole tree appended to `out`, key line by key line.
platform::RegStatus exportTree(const Key &key, std::u16string &out);

// The header and the tree of `key`, as the file's bytes.
std::string regFileBytes(const std::u16string &body);

constexpr const char16_t *kRegFileHeader = u"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n";

} // namespace krreg
