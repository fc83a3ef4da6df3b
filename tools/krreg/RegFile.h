#pragma once
// The .reg file that Windows' and Wine's regedit import: "Windows Registry Editor Version 5.00",
// UTF-16LE with its byte order mark, CR LF line ends. It carries everything it is given or
// refuses it whole: an import creates exactly the exported keys and values, never more. It
// cannot carry line breaks in names, names that are no UTF-8 or longer than the registry holds,
// nor a NUL inside a text (regedit ends the text there).
#include "Arguments.h"
#include "Listing.h"

#include <string>
#include <vector>

namespace krreg
{

// One key of an export: its whole path from the root name on, and its values.
struct ExportKey {
    std::string path;
    std::vector<Value> values;
};

// The longest key name (one level) and value name, in UTF-16 units, that the registry holds.
constexpr std::size_t kLongestKeyName = 255;
constexpr std::size_t kLongestValueName = 16383;

// UTF-8 to UTF-16. `strict`: nothing but well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF), else false. Otherwise every byte that is not part of a well-formed
// sequence stands for itself (Latin-1).
bool toUtf16(const std::string &bytes, std::u16string &out, bool strict);
std::u16string toUtf16(const std::string &bytes);

struct RegText {
    std::u16string text; // the file's text, from its byte order mark on
    std::string refusal; // not empty: what the file cannot carry, and then no text
};
RegText regText(const std::vector<ExportKey> &keys);

// The key and its whole tree as the store holds it, parents before their sub-keys.
struct Tree {
    platform::RegStatus status = 0;
    std::vector<ExportKey> keys;
};
Tree readTree(const Key &key);

// UTF-16LE bytes.
std::string regFileBytes(const std::u16string &text);

} // namespace krreg
