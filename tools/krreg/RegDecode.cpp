/*
 * Turns the raw bytes of a .reg file into UTF-16 text, and has the helpers that cut such text into
 * lines, count columns and write it as UTF-8. decodeRegFile lets decodeBytes choose the encoding
 * from the leading bytes and checks the header line only afterwards, because the line can be
 * compared only once it is decoded. Errors travel in the DecodedText with a line and column
 * counted from 1. For most encoding faults errorAfter finds that place by measuring where the text
 * decoded before the fault ends.
 */
#include "RegDecode.h"
#include "RegFile.h"
#include "platform/ansicodepage.h"

namespace krreg
{
namespace
{

const char kHeader5[] = "Windows Registry Editor Version 5.00";
const char kHeader4[] = "REGEDIT4";

std::u16string_view firstLine(const std::u16string &text)
{
    return std::u16string_view(text).substr(0, text.find_first_of(u"\r\n"));
}

bool isHeader(std::u16string_view line, const char *header)
{
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t'))
        line.remove_suffix(1);
    return line == std::u16string(header, header + std::char_traits<char>::length(header));
}

// The error at the place where `decoded` (what came before a fault) ends.
ParseError errorAfter(const std::u16string &decoded, const std::string &message)
{
    std::vector<std::u16string_view> lines = splitLines(decoded);
    std::u16string_view last = lines.empty() ? std::u16string_view() : lines.back();
    const bool endsLine = !decoded.empty() && (decoded.back() == u'\n' || decoded.back() == u'\r');
    if (endsLine)
        return {lines.size() + 1, 1, message};
    return {std::max<std::size_t>(lines.size(), 1), columnOf(last, last.size()), message};
}

std::u16string utf16le(const std::string &bytes, std::size_t from)
{
    std::u16string text;
    text.reserve((bytes.size() - from) / 2);
    // An odd last byte is left out here; decodeBytes reports it.
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
        text += char16_t(static_cast<unsigned char>(bytes[i]) |
                         static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

// Strict UTF-8; on a fault, the error at the first byte that is not part of a character.
bool utf8(const std::string &bytes, std::size_t from, DecodedText &decoded)
{
    if (toUtf16(bytes.substr(from), decoded.text, true))
        return true;
    // The failed attempt leaves partial text behind. The second pass starts afresh and goes
    // character by character, so that the text holds just what precedes the fault when errorAfter
    // measures it.
    decoded.text.clear();
    std::u16string one;
    for (std::size_t i = from; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The length comes from the lead byte alone; a stray or cut-off sequence is caught by the
        // strict conversion of that piece.
        const std::size_t size = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (!toUtf16(bytes.substr(i, size), one, true)) {
            decoded.error = errorAfter(decoded.text, "this is not UTF-8");
            return false;
        }
        decoded.text += one;
        i += size;
    }
    return true;
}

DecodedText decodeBytes(const std::string &bytes)
{
    DecodedText decoded;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        decoded.text = utf16le(bytes, 2);
        decoded.format = "UTF-16LE";
        if (bytes.size() % 2)
            decoded.error = errorAfter(decoded.text, "the file ends in half a UTF-16 character");
        return decoded;
    }
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        decoded.error = ParseError{1, 1, "UTF-16 big-endian is not an encoding of .reg files"};
        return decoded;
    }
    const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    // REGEDIT4 behind a UTF-8 mark is decoded as UTF-8, yet decodeRegFile still sets `ansi` from
    // the header, so its hex texts are read in the ANSI code page.
    if (!bom && bytes.compare(0, sizeof kHeader4 - 1, kHeader4) == 0) {
        platform::AnsiText ansi = platform::decodeAnsi(bytes);
        decoded.format = "ANSI code page " + std::to_string(ansi.codePage);
        if (ansi.badByte != std::string::npos) {
            platform::AnsiText before = platform::decodeAnsi(bytes.substr(0, ansi.badByte));
            decoded.error = errorAfter(before.text, "this byte is no character of code page " +
                                                        std::to_string(ansi.codePage));
        }
        decoded.text = std::move(ansi.text);
        return decoded;
    }
    decoded.format = "UTF-8";
    utf8(bytes, bom ? 3 : 0, decoded);
    return decoded;
}

} // namespace

DecodedText decodeRegFile(const std::string &bytes)
{
    DecodedText decoded = decodeBytes(bytes);
    if (decoded.error)
        return decoded;
    std::u16string_view header = firstLine(decoded.text);
    decoded.ansi = isHeader(header, kHeader4);
    if (!decoded.ansi && !isHeader(header, kHeader5))
        decoded.error =
            ParseError{1, 1,
                       std::string("not a registry file: the first line is neither \"") + kHeader5 +
                           "\" nor \"" + kHeader4 + "\""};
    decoded.format = (decoded.ansi ? "REGEDIT4 in " : "version 5.00 in ") + decoded.format;
    return decoded;
}

// The views point into `text`, which must outlive them. Empty lines inside are kept, so indexes
// match the file's lines: "a\r\n\r\nb" gives a, an empty line and b.
std::vector<std::u16string_view> splitLines(const std::u16string &text)
{
    std::vector<std::u16string_view> lines;
    const std::u16string_view all(text);
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos)
            end = all.size();
        lines.push_back(all.substr(start, end - start));
        start = end + (end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n' ? 2 : 1);
    }
    return lines;
}

std::size_t columnOf(std::u16string_view line, std::size_t unit)
{
    std::size_t column = 1;
    // The low half of a surrogate pair adds no column: behind one such pair, unit 2 is column 2.
    // Units past the line's end count one each.
    for (std::size_t i = 0; i < unit && i < line.size(); ++i)
        if (!(line[i] >= 0xDC00 && line[i] < 0xE000 && i > 0 && line[i - 1] >= 0xD800 &&
              line[i - 1] < 0xDC00))
            ++column;
    return column + (unit > line.size() ? unit - line.size() : 0);
}

std::size_t appendUtf8(std::u16string_view text, std::string &out)
{
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xE000) {
            // Stops at a low half that comes first, or at a high half with no low half after it.
            if (c >= 0xDC00 || i + 1 == text.size() || text[i + 1] < 0xDC00 ||
                text[i + 1] >= 0xE000)
                return i;
            // Joins the pair and steps over its second half: D83D DE00 becomes 0x10000 + 0xF400 +
            // 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            out +=
                {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        } else {
            out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                    char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        }
    }
    return std::u16string_view::npos;
}

} // namespace krreg
