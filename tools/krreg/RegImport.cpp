/*
 * Reads the bytes of a .reg file into an ordered list of changes without touching the registry.
 * parseRegFile has the bytes decoded, then Parser walks the lines once and appends a change for
 * each key line and each value line. A key line sets the current key, to which the value lines
 * after it belong, and applyChanges likewise sets values on the key it opened last, so the list's
 * order must be kept. The first fault is thrown out of the parser, so the result holds either all
 * the changes or an error.
 */
#include "RegImport.h"
#include "RegDecode.h"
#include "RegFile.h"
#include "platform/ansicodepage.h"

#include <cstring>

using namespace platform;

namespace krreg
{
namespace
{

constexpr std::uint32_t kRegSzType = 1, kRegExpandSzType = 2, kRegMultiSzType = 7,
                        kRegDwordType = 4, kRegBinaryType = 3;

// A fault at a place of the file: ends the reading, which then changes nothing.
struct Fault {
    // Both count from 0; parseRegFile turns them into the line and column from 1 that a ParseError
    // carries.
    std::size_t line, unit; // unit: index in the line's UTF-16 text
    std::string message;
};

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The value of either case of digit, or -1, which callers use as the test for "no digit here".
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// `word` must be in lower case, since only the text's ASCII letters are folded. `at` may equal the
// text's size but not exceed it, or the unsigned subtraction would wrap.
bool startsWithNoCase(std::u16string_view text, std::size_t at, const char *word)
{
    const std::size_t length = std::strlen(word);
    if (text.size() - at < length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        char16_t c = text[at + i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != char16_t(word[i]))
            return false;
    }
    return true;
}

// Reads one decoded file, once: run moves the changes out at its end. The lines are views into the
// DecodedText, which must therefore outlive the parser.
class Parser
{
public:
    Parser(const DecodedText &decoded) : lines_(splitLines(decoded.text)), ansi_(decoded.ansi) {}

    // The position is the member index_, not a local counter, because nextLine moves it on while a
    // hex value runs over several lines. The loop's increment then goes to the line after the last
    // one used.
    std::vector<Change> run()
    {
        // The first line is the header, which decoding has checked.
        for (index_ = 1; index_ < lines_.size(); ++index_) {
            std::u16string_view line = lines_[index_];
            std::size_t at = skipBlanks(line, 0);
            if (at == line.size() || line[at] == u';' || line[at] == u'#')
                continue;
            if (line[at] == u'[')
                keyLine(line, at);
            else if (line[at] == u'@' || line[at] == u'"')
                valueLine(line, at);
            else
                fail(at, "a line must be a key in [ ], a value (\"name\"= or @=), or a comment "
                         "(;)");
        }
        return std::move(changes_);
    }

private:
    [[noreturn]] void fail(std::size_t unit, const std::string &message) const
    {
        throw Fault{index_, unit, message};
    }

    static std::size_t skipBlanks(std::u16string_view line, std::size_t at)
    {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        return at;
    }

    // Nothing but blanks from `at` on.
    void endOfLine(std::u16string_view line, std::size_t at) const
    {
        at = skipBlanks(line, at);
        if (at < line.size())
            fail(at, "unexpected text after the value");
    }

    // `start` is where `text` begins in its line, so that a lone surrogate's index within the text
    // can be turned into a place in the line.
    std::string utf8(std::u16string_view text, std::size_t start) const
    {
        std::string out;
        if (std::size_t bad = appendUtf8(text, out); bad != std::u16string_view::npos)
            fail(start + bad, "half of a UTF-16 surrogate pair");
        return out;
    }

    void keyLine(std::u16string_view line, std::size_t at)
    {
        const bool deletion = at + 1 < line.size() && line[at + 1] == u'-';
        const std::size_t nameStart = at + (deletion ? 2 : 1);
        // The last ']' closes the name, so a key's name may hold one itself:
        // [HKEY_CURRENT_USER\a]b] names the sub-key a]b.
        const std::size_t close = line.rfind(u']');
        if (close == std::u16string_view::npos || close < nameStart)
            fail(line.size(), "the key's name has no closing ']'");
        if (skipBlanks(line, close + 1) < line.size())
            fail(skipBlanks(line, close + 1), "unexpected text after the key's ']'");
        const std::string name = utf8(line.substr(nameStart, close - nameStart), nameStart);
        if (name.empty())
            fail(nameStart, "the key's name is missing");
        std::optional<Key> key = parseKey(name);
        if (!key)
            fail(nameStart, "\"" + name.substr(0, 80) +
                                "\" is not a key: ROOT\\Sub\\Key, with ROOT one of "
                                "HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, "
                                "HKEY_USERS, HKEY_CURRENT_CONFIG, and no empty level");
        // Checks level by level, converting back to UTF-16 because the limit counts its units. For
        // A\B the turns take A, then B; after the last level `end` is npos, so the wrapped `start`
        // is not used again. An empty path takes one turn with an empty level.
        for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
            end = key->path.find('\\', start);
            std::u16string level;
            toUtf16(key->path.substr(start, end == std::string::npos ? end : end - start), level,
                    false);
            if (level.size() > kLongestKeyName)
                fail(nameStart, "a level of the key's name is longer than 255 characters");
        }
        // Without this, applyChanges would call RegDeleteTreeA on the root with an empty path.
        if (deletion && key->path.empty())
            fail(nameStart, "a root key cannot be deleted");
        // The change is recorded even if no value follows, so a key line on its own creates an
        // empty key.
        changes_.push_back(
            {deletion ? Change::Kind::DeleteKey : Change::Kind::CreateKey, *key, {}, 0, {}});
        // A deleted key becomes the current one too, with the flag set, so that valueLine can tell
        // a value under it from a value before the first key.
        current_ = *key;
        deleted_ = deletion;
    }

    // A quoted text from its opening quote; `at` ends after the closing one.
    std::u16string quoted(std::u16string_view line, std::size_t &at, bool isName) const
    {
        std::u16string text;
        const std::size_t open = at;
        for (++at; at < line.size(); ++at) {
            char16_t c = line[at];
            if (c == u'"') {
                ++at;
                return text;
            }
            if (c != u'\\') {
                text += c;
                continue;
            }
            // A backslash at the end of the line yields a NUL here, which matches no escape and so
            // fails. \0 is refused in names because applyChanges passes them as C strings, which a
            // NUL would cut short.
            char16_t next = at + 1 < line.size() ? line[at + 1] : u'\0';
            if (next == u'\\' || next == u'"')
                text += next;
            else if (next == u'n')
                text += u'\n';
            else if (next == u'r')
                text += u'\r';
            else if (next == u'0' && !isName)
                text += u'\0';
            else
                fail(at, isName ? "a name takes only \\\\, \\\", \\n and \\r after a backslash"
                                : "a text takes only \\\\, \\\", \\n, \\r and \\0 after a "
                                  "backslash");
            // Steps over the escaped character, so the quote in \" does not end the text.
            ++at;
        }
        fail(open, isName ? "the name's closing quote is missing"
                          : "the text's closing quote is missing");
    }

    void valueLine(std::u16string_view line, std::size_t at)
    {
        if (!current_)
            fail(at, "a value before the first key");
        if (deleted_)
            fail(at, "a value under a key that is being deleted ([-...])");
        // For @ the name stays empty, and ""= gives the same empty name, so both forms mean the
        // key's unnamed value.
        const std::size_t nameAt = at;
        std::string name;
        if (line[at] == u'@')
            ++at;
        else
            name = utf8(quoted(line, at, true), nameAt + 1);
        std::u16string wide;
        toUtf16(name, wide, false);
        if (wide.size() > kLongestValueName)
            fail(nameAt, "the value's name is longer than 16383 characters");
        at = skipBlanks(line, at);
        if (at == line.size() || line[at] != u'=')
            fail(at, "'=' expected after the value's name");
        at = skipBlanks(line, at + 1);
        // Type 0 and empty data remain as they are for a deletion; each other branch below fills
        // in both.
        Change change{Change::Kind::SetValue, *current_, name, 0, {}};
        if (at < line.size() && line[at] == u'-') {
            change.kind = Change::Kind::DeleteValue;
            endOfLine(line, at + 1);
        } else if (at < line.size() && line[at] == u'"') {
            const std::size_t open = at;
            change.type = kRegSzType;
            // The text is kept without a closing NUL, whereas a text given in hex keeps whatever
            // NULs its bytes hold.
            change.data = utf8(quoted(line, at, false), open + 1);
            endOfLine(line, at);
        } else if (startsWithNoCase(line, at, "dword:")) {
            change.type = kRegDwordType;
            // The digits must follow the colon directly: a blank there leaves dword with no
            // digits, which is a fault.
            change.data = dword(line, at + 6);
        } else if (startsWithNoCase(line, at, "hex")) {
            hexValue(line, at, change);
        } else {
            fail(at, "the data must be a text in quotes, dword:, hex:, hex(N): or - (delete)");
        }
        changes_.push_back(std::move(change));
    }

    std::string dword(std::u16string_view line, std::size_t at) const
    {
        std::uint32_t number = 0;
        std::size_t digits = 0;
        for (; at < line.size() && hexDigit(line[at]) >= 0; ++at, ++digits) {
            // Stops at the ninth digit before it is shifted in, so no digit is lost from the 32
            // bits. Fewer than eight are fine.
            if (digits == 8)
                fail(at, "a dword has at most 8 hex digits");
            number = number << 4 | std::uint32_t(hexDigit(line[at]));
        }
        if (digits == 0)
            fail(at, "hex digits expected after dword:");
        endOfLine(line, at);
        // Shifts put the low byte first on any host: dword:1a gives 1A 00 00 00.
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
            static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
        return std::string(reinterpret_cast<const char *>(bytes), 4);
    }

    // hex:... or hex(N):..., bytes separated by commas, going on over lines that end in '\'.
    void hexValue(std::u16string_view line, std::size_t at, Change &change)
    {
        const std::size_t typeAt = at;
        change.type = kRegBinaryType;
        at += 3;
        if (at < line.size() && line[at] == u'(') {
            // N is read as hex, so hex(b): is type 11, and hex(): fails for want of a digit.
            // Without parentheses the type stays REG_BINARY.
            std::uint32_t type = 0;
            std::size_t digits = 0;
            for (++at; at < line.size() && hexDigit(line[at]) >= 0; ++at, ++digits) {
                if (digits == 8)
                    fail(at, "a type has at most 8 hex digits");
                type = type << 4 | std::uint32_t(hexDigit(line[at]));
            }
            if (digits == 0 || at >= line.size() || line[at] != u')')
                fail(at, "hex(N): expected, N the type in hex");
            change.type = type;
            ++at;
        }
        if (at >= line.size() || line[at] != u':')
            fail(at, "':' expected after hex");
        // This may move index_ on to later lines, while `line` here still views the first one.
        std::string bytes = hexBytes(line, at + 1);
        // Only the three text types are converted to UTF-8. Any other type keeps its bytes
        // unchanged, whatever their number, so hex(4): need not hold four bytes.
        const bool text = change.type == kRegSzType || change.type == kRegExpandSzType ||
                          change.type == kRegMultiSzType;
        change.data = text ? hexText(bytes, typeAt) : std::move(bytes);
    }

    // Reads bytes until a line ends without a '\', so "hex:" alone gives empty data and a comma at
    // the end is accepted. Blanks may stand around bytes and commas.
    std::string hexBytes(std::u16string_view line, std::size_t at)
    {
        std::string bytes;
        for (;;) {
            at = skipBlanks(line, at);
            if (at == line.size())
                return bytes;
            // A '\' continues the data only if nothing but blanks follows it; otherwise it falls
            // to the digit check below and fails there.
            if (line[at] == u'\\' && skipBlanks(line, at + 1) == line.size()) {
                line = nextLine(at);
                at = 0;
                continue;
            }
            if (hexDigit(line[at]) < 0)
                fail(at, "a byte in hex expected (two digits, bytes separated by commas)");
            int value = hexDigit(line[at++]);
            // The second digit is optional: 1,2 gives the bytes 01 02.
            if (at < line.size() && hexDigit(line[at]) >= 0)
                value = value << 4 | hexDigit(line[at++]);
            bytes += char(value);
            at = skipBlanks(line, at);
            // A '\' straight after a byte is left for the loop's next turn, so a line may be
            // continued without a comma before the '\'.
            if (at < line.size() && line[at] == u',')
                ++at;
            else if (at < line.size() && line[at] != u'\\')
                fail(at, "',' expected between bytes");
        }
    }

    // The line that a '\' at `at` goes on to; comment lines between are passed over.
    std::u16string_view nextLine(std::size_t at)
    {
        for (;;) {
            // Tested before index_ moves, so a fault here still names an existing line;
            // parseRegFile uses that number as an index into the lines.
            if (index_ + 1 >= lines_.size())
                fail(at, "the data goes on ('\\') past the end of the file");
            std::u16string_view next = lines_[++index_];
            std::size_t first = skipBlanks(next, 0);
            if (first == next.size())
                fail(0, "the data goes on ('\\') into an empty line");
            // Only ';' lines are passed over. A '#' line, which run treats as a comment, is
            // returned as data here and fails at its first character.
            if (next[first] != u';')
                return next;
        }
    }

    // The bytes of a text type: UTF-16LE in a file of version 5, the ANSI code page in REGEDIT4.
    std::string hexText(const std::string &bytes, std::size_t typeAt) const
    {
        std::u16string wide;
        // `ansi_` comes from the header line and not from the file's own encoding. In REGEDIT4 the
        // bytes 41,00 are A and a NUL; in version 5 they are the single unit A.
        if (ansi_) {
            AnsiText decoded = decodeAnsi(bytes);
            if (decoded.badByte != std::string::npos)
                fail(typeAt, "byte " + std::to_string(decoded.badByte + 1) +
                                 " of the text is no character of code page " +
                                 std::to_string(decoded.codePage));
            wide = std::move(decoded.text);
        } else {
            if (bytes.size() % 2)
                fail(typeAt, "a text in hex is UTF-16: it needs an even number of bytes");
            for (std::size_t i = 0; i < bytes.size(); i += 2)
                wide += char16_t(static_cast<unsigned char>(bytes[i]) |
                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
        }
        std::string out;
        // On a lone half appendUtf8 leaves `out` incomplete, so the text is refused rather than
        // stored cut short.
        if (appendUtf8(wide, out) != std::u16string_view::npos)
            fail(typeAt, "the text holds half of a UTF-16 surrogate pair");
        return out;
    }

    std::vector<std::u16string_view> lines_;
    bool ansi_;
    std::size_t index_ = 0;
    std::vector<Change> changes_;
    // Empty until the first key line, which is how valueLine notices a value that belongs to no
    // key.
    std::optional<Key> current_;
    bool deleted_ = false;
};

} // namespace

ParsedRegFile parseRegFile(const std::string &bytes)
{
    ParsedRegFile parsed;
    DecodedText decoded = decodeRegFile(bytes);
    // Set before the error is looked at, so a file that fails still reports the format found for
    // it.
    parsed.format = decoded.format;
    if (decoded.error) {
        parsed.error = decoded.error;
        return parsed;
    }
    try {
        // `decoded` lives until the function returns, which keeps the parser's views valid. If run
        // throws, the assignment never happens and the changes stay empty.
        parsed.changes = Parser(decoded).run();
    } catch (const Fault &fault) {
        // The parser and its lines are gone by now. Splitting the same text again gives the same
        // lines, so fault.line still fits.
        const std::vector<std::u16string_view> lines = splitLines(decoded.text);
        parsed.error =
            ParseError{fault.line + 1, columnOf(lines[fault.line], fault.unit), fault.message};
    }
    return parsed;
}

} // namespace krreg
