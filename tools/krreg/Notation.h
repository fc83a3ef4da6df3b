#pragma once
// A value as Windows' reg command shows it: the type's name, and the data in the type's own
// notation.
#include "Listing.h"

#include <string>

namespace krreg
{

// REG_SZ, REG_DWORD, ...; a type without a name as REG_0x<hex>.
std::string typeName(std::uint32_t type);

// Texts as they are, up to their first NUL; REG_MULTI_SZ's texts joined by "\0"; REG_DWORD and
// REG_QWORD as 0x and the number in hex; anything else (and a number of the wrong size) as its
// bytes in hex.
std::string dataNotation(const Value &value);

} // namespace krreg
