/*
 * Renders a registry value for display as two independent strings, one from its type number and
 * one from its data. dataNotation picks the form by type number and falls through to a plain hex
 * dump whenever the type or the data's size fits no special form, so no value is refused. Neither
 * function keeps state or changes the value.
 */
#include "Notation.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace krreg
{

std::string typeName(std::uint32_t type)
{
    static const char *const names[] = {"REG_NONE",
                                        "REG_SZ",
                                        "REG_EXPAND_SZ",
                                        "REG_BINARY",
                                        "REG_DWORD",
                                        "REG_DWORD_BIG_ENDIAN",
                                        "REG_LINK",
                                        "REG_MULTI_SZ",
                                        "REG_RESOURCE_LIST",
                                        "REG_FULL_RESOURCE_DESCRIPTOR",
                                        "REG_RESOURCE_REQUIREMENTS_LIST",
                                        "REG_QWORD"};
    // The type number is the index, so the table's order must stay: 11 gives REG_QWORD, and 12
    // already prints as REG_0xc.
    if (type < sizeof names / sizeof *names)
        return names[type];
    char text[24];
    std::snprintf(text, sizeof text, "REG_0x%" PRIx32, type);
    return text;
}

std::string dataNotation(const Value &value)
{
    const std::string &data = value.data;
    if (value.type == 1 || value.type == 2)
        return data.substr(0, data.find('\0'));
    if (value.type == 7) {
        // Only the closing NULs go; the inner ones separate texts, so a, NUL, b, NUL, NUL shows as
        // a\0b.
        std::string texts = data;
        while (!texts.empty() && texts.back() == '\0')
            texts.pop_back();
        std::string shown;
        for (char c : texts)
            shown += c ? std::string(1, c) : std::string("\\0");
        return shown;
    }
    char number[24];
    if (value.type == 4 && data.size() == 4) {
        std::uint32_t dword = 0;
        // Copied in the host's byte order: on a little-endian host the bytes 10 00 00 00 show as
        // 0x10.
        std::memcpy(&dword, data.data(), 4);
        std::snprintf(number, sizeof number, "0x%" PRIx32, dword);
        return number;
    }
    if (value.type == 11 && data.size() == 8) {
        std::uint64_t qword = 0;
        std::memcpy(&qword, data.data(), 8);
        std::snprintf(number, sizeof number, "0x%" PRIx64, qword);
        return number;
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(data.size() * 2);
    for (unsigned char c : data)
        hex += {digits[c >> 4], digits[c & 15]};
    return hex;
}

} // namespace krreg
