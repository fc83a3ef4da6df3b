#pragma once
// A .reg file read the way regedit reads it (Wine's reader: a key line ends at its last ']', a
// quoted text takes \\, \", \n, \r and \0, hex data goes on over lines that end in '\'), into
// the keys and values an import would create. Texts come out as UTF-8 without their final NUL;
// other data as bytes. Used to check that an export carries exactly what it was given.
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace regfile
{

struct Entry {
    std::uint32_t type = 0;
    std::string data;
    bool operator==(const Entry &other) const = default;
};
using Keys = std::map<std::string, std::map<std::string, Entry>>; // key path -> value name -> data

inline void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    } else {
        out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
}

// UTF-16LE bytes as UTF-8 (a lone surrogate as its own three bytes).
inline std::string utf8OfUtf16(const std::string &bytes)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = static_cast<unsigned char>(bytes[i]) |
                     char32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            char32_t low = static_cast<unsigned char>(bytes[i + 2]) |
                           char32_t(static_cast<unsigned char>(bytes[i + 3])) << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, c);
    }
    return out;
}

// A quoted text from `pos` (at its opening quote) to its closing quote; nothing when it does not
// end on the line.
inline std::optional<std::string> unquote(const std::string &line, std::size_t &pos)
{
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            // Wine's escapes; any other drops the whole line.
            char next = pos + 1 < line.size() ? line[++pos] : '\0';
            if (next != '\\' && next != '"' && next != 'n' && next != 'r')
                return std::nullopt;
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

inline std::optional<std::string> hexBytes(const std::string &text)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ','))
            ++pos;
        if (pos >= text.size())
            break;
        if (pos + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[pos])) ||
            !std::isxdigit(static_cast<unsigned char>(text[pos + 1])))
            return std::nullopt;
        out += char(std::stoi(text.substr(pos, 2), nullptr, 16));
        pos += 2;
    }
    return out;
}

inline std::string withoutFinalNul(std::string text)
{
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// The keys a file creates; nothing for a file that is not a .reg file of version 5.00, or has a
// line that regedit would not take.
inline std::optional<Keys> read(const std::string &fileBytes)
{
    if (fileBytes.size() < 2 || fileBytes.compare(0, 2, "\xFF\xFE") != 0)
        return std::nullopt;
    const std::string text = utf8OfUtf16(fileBytes.substr(2));
    Keys keys;
    std::map<std::string, Entry> *current = nullptr;
    std::size_t start = 0;
    bool first = true;
    std::string pending; // a hex value going on over lines
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!pending.empty()) {
            line = pending + line.substr(line.find_first_not_of(' ') == std::string::npos
                                             ? line.size()
                                             : line.find_first_not_of(' '));
            pending.clear();
        }
        if (first) {
            if (line != "Windows Registry Editor Version 5.00")
                return std::nullopt;
            first = false;
            continue;
        }
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            std::size_t close = line.rfind(']');
            if (close == std::string::npos || line.size() < 2 || line[1] == '-')
                return std::nullopt;
            current = &keys[line.substr(1, close - 1)];
            continue;
        }
        if (!current || (line[0] != '"' && line[0] != '@'))
            return std::nullopt;
        std::size_t pos = 0;
        std::string name;
        if (line[0] == '@') {
            pos = 1;
        } else if (auto unquoted = unquote(line, pos)) {
            name = *unquoted;
        } else {
            return std::nullopt;
        }
        if (pos >= line.size() || line[pos] != '=')
            return std::nullopt;
        std::string data = line.substr(pos + 1);
        Entry entry;
        if (!data.empty() && data[0] == '"') {
            std::size_t at = 0;
            auto unquoted = unquote(data, at);
            if (!unquoted || at != data.size())
                return std::nullopt;
            entry = {1, *unquoted};
        } else if (data.rfind("dword:", 0) == 0 && data.size() == 14) {
            std::uint32_t number = std::uint32_t(std::stoul(data.substr(6), nullptr, 16));
            entry = {4, std::string(reinterpret_cast<const char *>(&number), 4)};
        } else if (data.rfind("hex", 0) == 0) {
            if (data.back() == '\\') {
                pending = line.substr(0, line.size() - 1);
                continue;
            }
            std::size_t colon = data.find(':');
            if (colon == std::string::npos)
                return std::nullopt;
            std::uint32_t type = 3;
            if (data[3] == '(')
                type = std::uint32_t(std::stoul(data.substr(4, colon - 5), nullptr, 16));
            auto bytes = hexBytes(data.substr(colon + 1));
            if (!bytes)
                return std::nullopt;
            bool text = type == 1 || type == 2 || type == 7;
            entry = {type, text ? withoutFinalNul(utf8OfUtf16(*bytes)) : *bytes};
        } else {
            return std::nullopt;
        }
        (*current)[name] = entry;
    }
    return keys;
}

} // namespace regfile
