/*
 * Reads a key's tree from the registry and writes it as the text and then the bytes of a .reg
 * file. The steps feed each other: readTree collects keys with their values, regText renders them
 * or gives a refusal, and regFileBytes lays the UTF-16 units out as bytes. toUtf16 serves both
 * directions: strict where ill-formed bytes must be noticed, lenient where every byte has to yield
 * something. Nothing is shared between calls.
 */
#include "RegFile.h"

#include <cstdio>
#include <cstring>

using namespace platform;

namespace krreg
{
namespace
{

// Widens char by char, which is right for ASCII only; text from the registry has to go through
// toUtf16.
std::u16string ascii(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

// Escapes backslash and quote, so a\b becomes "a\\b". Line breaks pass through unchanged, so
// callers must rule them out first, as dataText and nameProblem do.
std::u16string quoted(const std::u16string &text)
{
    std::u16string out = u"\"";
    for (char16_t c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

// regedit writes the type of hex data in hex too, and REG_BINARY's as plain hex:.
std::u16string hexType(std::uint32_t type)
{
    if (type == 3)
        return u"hex:";
    // The type is in hex without padding: 7 gives hex(7): and 11 gives hex(b):.
    char text[16];
    std::snprintf(text, sizeof text, "hex(%x):", type);
    return ascii(text);
}

std::u16string hexBytes(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        out += {digits[c >> 4], digits[c & 15]};
        // No comma follows the last byte, and empty data gives an empty string, which leaves just
        // the prefix.
        if (i + 1 < bytes.size())
            out += ',';
    }
    return ascii(out);
}

bool isText(std::uint32_t type)
{
    return type == 1 || type == 2 || type == 7; // REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ
}

// A text as regedit stores it in hex: UTF-16LE, ending in a NUL.
std::u16string textInHex(const Value &value)
{
    std::u16string wide = toUtf16(value.data);
    // Added only when missing, so an empty text becomes 00,00 and the REG_EXPAND_SZ text A becomes
    // hex(2):41,00,00,00.
    if (wide.empty() || wide.back() != u'\0')
        wide += u'\0';
    std::string bytes;
    for (char16_t c : wide)
        bytes += {char(c & 0xFF), char(c >> 8)};
    return hexType(value.type) + hexBytes(bytes);
}

std::u16string dataText(const Value &value)
{
    if (value.type == 1) {
        // Only REG_SZ has a quoted form. Its one closing NUL is dropped here, since the quotes
        // already mark the end.
        std::string text = value.data;
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        // A line break would end the line and a NUL the text; those go in hex, as regedit
        // writes them.
        if (text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos)
            return quoted(toUtf16(text));
    }
    if (isText(value.type))
        return textInHex(value);
    // A REG_DWORD of another size cannot be written as dword: and falls through to hex(4):, which
    // keeps its bytes as they are.
    if (value.type == 4 && value.data.size() == 4) {
        char text[16];
        std::uint32_t number = 0;
        std::memcpy(&number, value.data.data(), 4);
        std::snprintf(text, sizeof text, "%08x", number);
        return u"dword:" + ascii(text);
    }
    return hexType(value.type) + hexBytes(value.data);
}

// A name the file can carry: well-formed UTF-8, no line break, not longer than the registry
// holds. Returns what is wrong, or nothing.
std::string nameProblem(const std::string &name, std::size_t longest, std::u16string &wide)
{
    // Besides checking, this fills `wide`, from which regText quotes a value's name. The length
    // check below needs it too, as the limit counts UTF-16 units and not bytes.
    if (!toUtf16(name, wide, true))
        return "is not UTF-8";
    if (name.find_first_of("\r\n") != std::string::npos)
        return "holds a line break";
    if (wide.size() > longest)
        return "is longer than " + std::to_string(longest) + " characters";
    return {};
}

} // namespace

bool toUtf16(const std::string &bytes, std::u16string &out, bool strict)
{
    out.clear();
    out.reserve(bytes.size());
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = byte(i);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
        else if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
        // 80 to BF cannot start a character, C0 and C1 could only start overlong forms, and F5 and
        // up lie past U+10FFFF. The length test also keeps the loop below from reading past the
        // end, because that loop does not run once `valid` is false.
        bool valid = c < 0x80 || (c >= 0xC2 && c <= 0xF4 && i + extra < bytes.size());
        // The mask keeps the lead byte's payload bits: for E2 82 AC it leaves 2, and the loop then
        // makes 0x82 and 0x20AC.
        char32_t code = extra ? c & (0x3F >> extra) : c;
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char next = byte(i + k);
            valid = k == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Strict mode returns with `out` holding what came before the fault. Otherwise only
            // this one byte is taken as it is, and decoding resumes at the very next byte.
            if (strict)
                return false;
            extra = 0;
            code = c;
        }
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits give D83D and whose lower ten give DE00.
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code);
        }
        i += 1 + extra;
    }
    return true;
}

std::u16string toUtf16(const std::string &bytes)
{
    std::u16string out;
    toUtf16(bytes, out, false);
    return out;
}

RegText regText(const std::vector<ExportKey> &keys)
{
    RegText result;
    std::u16string &out = result.text;
    out = u"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n";
    std::u16string wide;
    for (const ExportKey &key : keys) {
        // The root's name is the tool's own; every level below it is a name from the store.
        std::size_t start = key.path.find('\\');
        // Each turn takes the level between two backslashes: for ROOT\A\B first A, then B. A path
        // that is only a root has no backslash and skips the loop.
        for (std::size_t end = start; start != std::string::npos; start = end) {
            end = key.path.find('\\', start + 1);
            std::string level = key.path.substr(
                start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
            if (std::string problem = nameProblem(level, kLongestKeyName, wide); !problem.empty())
                return {{}, "the name of the key " + key.path + " " + problem};
        }
        out += u"[" + toUtf16(key.path) + u"]\r\n";
        // The NUL check lets a single closing NUL pass. With empty data size() - 1 wraps round to
        // npos, and npos < npos is false, so an empty text passes too.
        for (const Value &value : key.values) {
            // regedit reads a text up to its first NUL.
            if ((value.type == 1 || value.type == 2) &&
                value.data.find('\0') < value.data.size() - 1)
                return {{}, "a text of " + key.path + " holds a NUL"};
            // The unnamed value is a bare @; a value really named @ goes through quoted and stays
            // distinct as "@".
            if (value.name.empty()) {
                out += u"@";
            } else {
                if (std::string problem = nameProblem(value.name, kLongestValueName, wide);
                    !problem.empty())
                    return {{}, "the name of a value of " + key.path + " " + problem};
                out += quoted(wide);
            }
            out += u"=" + dataText(value) + u"\r\n";
        }
        out += u"\r\n";
    }
    return result;
}

// Recurses with this key still open, so one handle is held per level of depth. A failure anywhere
// below drops all that was gathered and returns just its status, so a tree is either whole or has
// no keys.
Tree readTree(const Key &key)
{
    Tree tree;
    OpenedKey opened(key, kKeyRead);
    if (opened.status())
        return {opened.status(), {}};
    Listed<Value> values = opened.values();
    Listed<std::string> subKeys = opened.subKeys();
    if (values.status || subKeys.status)
        return {values.status ? values.status : subKeys.status, {}};
    tree.keys.push_back({key.full(), std::move(values.items)});
    for (const std::string &sub : subKeys.items) {
        Tree below = readTree(key.sub(sub));
        if (below.status)
            return below;
        for (ExportKey &item : below.keys)
            tree.keys.push_back(std::move(item));
    }
    return tree;
}

std::string regFileBytes(const std::u16string &text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    // The low byte goes first by arithmetic, whatever the host's byte order; the leading U+FEFF
    // thus becomes FF FE.
    for (char16_t c : text)
        bytes += {char(c & 0xFF), char(c >> 8)};
    return bytes;
}

} // namespace krreg
