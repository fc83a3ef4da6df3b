/*
 * Flattens two configuration formats into maps from a dotted path to a text, so that "game:" with
 * "path: x" indented below it gives "game.path" = "x". The YAML side goes line by line and passes
 * over what it does not take in, such as sequences and block scalars, so it yields a map for
 * whatever text it gets. The JSON side is a recursive reader that gives nothing at all once the
 * text breaks its grammar. It keeps strings alone, and none from inside an array.
 */
#include "ManagerConfig.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace launch
{
namespace
{

std::string trimmed(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The length runs from the first to the last character that is no blank: for "  a b " that is
    // 4 + 1 - 2 = 3, "a b".
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// A scalar as YAML writes it: quoted, with its quotes undone, or plain, up to a comment. Nothing
// for what starts a collection or a block scalar.
std::optional<std::string> yamlScalar(const std::string &written)
{
    const std::string value = trimmed(written);
    if (value.empty() || value[0] == '[' || value[0] == '{' || value[0] == '|' || value[0] == '>' ||
        value[0] == '&' || value[0] == '*' || value[0] == '!')
        return std::nullopt;
    // Inside single quotes a doubled quote stands for one, so 'it''s' gives it's; a quote with no
    // second one beside it ends the scalar, and what follows it is dropped.
    if (value[0] == '\'') {
        std::string out;
        for (std::size_t i = 1; i < value.size(); ++i) {
            if (value[i] != '\'')
                out += value[i];
            else if (i + 1 < value.size() && value[i + 1] == '\'')
                out += value[++i];
            else
                return out;
        }
        return std::nullopt; // a quote left open: a scalar over several lines
    }
    if (value[0] == '"') {
        std::string out;
        for (std::size_t i = 1; i < value.size(); ++i) {
            if (value[i] == '"')
                return out;
            if (value[i] == '\\' && i + 1 < value.size()) {
                const char c = value[++i];
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c; // \" \\ \/ as themselves
            } else {
                out += value[i];
            }
        }
        return std::nullopt;
    }
    // A '#' starts a comment only after a space: "a #b" gives "a", while "a#b" stays whole. With
    // no comment, npos makes substr take the whole value.
    const std::size_t comment = value.find(" #");
    return trimmed(value.substr(0, comment));
}

// Where a mapping's key ends: at the first ':' followed by a blank or the line's end, outside
// quotes; npos for a line that is no key.
std::size_t keyEnd(const std::string &line)
{
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Within quotes only the same quote character counts, so a ':' or '#' there is passed
        // over.
        if (quote) {
            quote = line[i] == quote ? 0 : quote;
        } else if (line[i] == '"' || line[i] == '\'') {
            quote = line[i];
        } else if (line[i] == '#' && (i == 0 || line[i - 1] == ' ')) {
            // The rest of the line is a comment, and no key's end was found before it.
            return std::string::npos;
        } else if (line[i] == ':' &&
                   (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t')) {
            return i;
        }
    }
    return std::string::npos;
}

// The open mappings' names from the outermost in, then the key: "a" and "b" open with key "c" give
// "a.b.c".
std::string joined(const std::vector<std::pair<std::size_t, std::string>> &path,
                   const std::string &key)
{
    std::string full;
    for (const auto &[indent, name] : path)
        full += name + '.';
    return full + key;
}

} // namespace

std::map<std::string, std::string> yamlScalars(const std::string &text)
{
    std::map<std::string, std::string> scalars;
    // A stack whose indents grow strictly from bottom to top, which the popping below keeps true.
    std::vector<std::pair<std::size_t, std::string>> path; // the open mappings: indent, key
    constexpr std::size_t kNone = std::string::npos;
    std::size_t skipBelow = kNone; // inside a sequence or a scalar over lines at that indent
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // Lines that end in CR LF would otherwise carry the CR into their values.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || line[indent] == '#' || line.starts_with("---") ||
            line.starts_with("..."))
            continue;
        // Skipped before the stack is touched, so that text inside a block scalar that looks like
        // "key: value" neither closes a mapping nor becomes an entry.
        if (skipBelow != kNone && indent > skipBelow)
            continue;
        skipBelow = kNone;
        // A line at the same indent or a lesser one ends the mappings opened there: after "a:" at
        // 0 and "b:" at 2, a key at 2 closes "b" alone, and a key at 0 closes both.
        while (!path.empty() && path.back().first >= indent)
            path.pop_back();
        const std::string rest = line.substr(indent);
        const std::size_t colon = keyEnd(rest);
        if (rest.starts_with("- ") || rest == "-" || colon == std::string::npos) {
            skipBelow = indent; // a sequence's items, or a scalar over several lines
            continue;
        }
        const std::string writtenKey = trimmed(rest.substr(0, colon));
        // A quoted key loses its quotes; one that yamlScalar refuses is kept as written.
        const std::string key = yamlScalar(writtenKey).value_or(writtenKey);
        const std::string value = trimmed(rest.substr(colon + 1));
        // No value on the line opens a mapping. If nothing deeper follows, the next key pops it
        // and it leaves no entry.
        if (value.empty() || value[0] == '#') {
            path.emplace_back(indent, key);
        } else if (std::optional<std::string> scalar = yamlScalar(value)) {
            // A path that comes twice keeps its last value.
            scalars[joined(path, key)] = *scalar;
        } else {
            // A collection, a block scalar or an open quote: its deeper lines are passed over.
            skipBelow = indent;
        }
    }
    return scalars;
}

namespace
{

// A recursive reader of one JSON text, keeping the strings of objects by their names' path.
class JsonReader
{
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit JsonReader(const std::string &text) : text_(text) {}

    // Moves the strings out, so a reader serves for one call. The root's path is empty but
    // present, which is what lets its members be kept.
    std::optional<std::map<std::string, std::string>> read()
    {
        if (!value(std::string(), 0))
            return std::nullopt;
        blanks();
        if (at_ != text_.size())
            return std::nullopt;
        return std::move(strings_);
    }

private:
    static constexpr int kDeepest = 64; // deeper than any manager writes; bounds the recursion

    void blanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    // Leading blanks are consumed even when `c` is not there; `c` itself is passed only on a
    // match.
    bool take(char c)
    {
        blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // `path` is empty inside arrays, whose strings are not kept.
    bool value(const std::optional<std::string> &path, int depth)
    {
        blanks();
        // The root is at depth 0 and each object or array adds one, so a value at depth 64 is
        // still read and one at 65 fails the whole text.
        if (at_ >= text_.size() || depth > kDeepest)
            return false;
        const char c = text_[at_];
        if (c == '{')
            return object(path, depth);
        if (c == '[')
            return array(depth);
        if (c == '"') {
            std::optional<std::string> text = string();
            if (text && path)
                strings_[*path] = *text;
            return text.has_value();
        }
        for (const char *word : {"true", "false", "null"})
            if (text_.compare(at_, std::char_traits<char>::length(word), word) == 0) {
                at_ += std::char_traits<char>::length(word);
                return true;
            }
        // A number is passed over, not kept. If not one character fits, nothing here can start a
        // value, and the read fails.
        const std::size_t first = at_;
        while (at_ < text_.size() &&
               std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos)
            ++at_;
        return at_ > first;
    }

    // Entered with at_ on the '{'. A missing path is handed down as missing, so
    // {"a":{"b":"x"},"c":[{"d":"y"}]} keeps just "a.b" = "x".
    bool object(const std::optional<std::string> &path, int depth)
    {
        ++at_;
        if (take('}'))
            return true;
        do {
            blanks();
            std::optional<std::string> name = string();
            if (!name || !take(':'))
                return false;
            std::optional<std::string> inner;
            // An empty path is the root, whose names get no leading dot.
            if (path)
                inner = path->empty() ? *name : *path + '.' + *name;
            if (!value(inner, depth + 1))
                return false;
        } while (take(','));
        return take('}');
    }

    bool array(int depth)
    {
        ++at_;
        if (take(']'))
            return true;
        // After a comma a value must follow, so "[1,]" is refused.
        do {
            if (!value(std::nullopt, depth + 1))
                return false;
        } while (take(','));
        return take(']');
    }

    // Entered with at_ on the opening quote and left just after the closing one; callers skip the
    // blanks themselves.
    std::optional<std::string> string()
    {
        if (at_ >= text_.size() || text_[at_] != '"')
            return std::nullopt;
        std::string out;
        for (++at_; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++at_ >= text_.size())
                return std::nullopt;
            const char e = text_[at_];
            if (e == 'u') {
                if (!unicode(out))
                    return std::nullopt;
                // at_ is on the escape's last hex digit, and the loop's own step moves past it.
                continue;
            }
            // The two texts pair up by position: 'n' is at 5 in `from`, and a newline is at 5 in
            // `to`. Change them together.
            const std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
            const std::size_t which = from.find(e);
            if (which == std::string_view::npos)
                return std::nullopt;
            out += to[which];
        }
        return std::nullopt;
    }

    // Expects at_ on the character before the four digits and leaves it on the last one, or
    // unmoved on failure.
    std::optional<std::uint32_t> hex4()
    {
        if (at_ + 4 >= text_.size())
            return std::nullopt;
        std::uint32_t code = 0;
        for (int i = 1; i <= 4; ++i) {
            const char h = text_[at_ + i];
            // Setting bit 0x20 turns 'A' to 'F' into small letters and leaves the digits as they
            // are.
            const std::size_t digit = std::string_view("0123456789abcdef").find(char(h | 0x20));
            if (digit == std::string_view::npos)
                return std::nullopt;
            code = code * 16 + std::uint32_t(digit);
        }
        at_ += 4;
        return code;
    }

    // A \u escape (at_ on the 'u'), a surrogate pair joined, appended as UTF-8.
    bool unicode(std::string &out)
    {
        std::optional<std::uint32_t> code = hex4();
        if (!code)
            return false;
        if (*code >= 0xD800 && *code < 0xDC00) {
            // hex4 left at_ inside the text, so at_ + 1 is at most its size and compare cannot
            // throw.
            if (text_.compare(at_ + 1, 2, "\\u") != 0)
                return false;
            // Puts at_ on the second 'u', where hex4 expects it.
            at_ += 2;
            std::optional<std::uint32_t> low = hex4();
            if (!low || *low < 0xDC00 || *low >= 0xE000)
                return false;
            code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        }
        const std::uint32_t c = *code;
        // One to four bytes by size, six bits in each byte after the first: 0xE9 becomes C3 A9,
        // and 0x1F600 becomes F0 9F 98 80.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        return true;
    }

    const std::string &text_;
    std::size_t at_ = 0;
    std::map<std::string, std::string> strings_;
};

} // namespace

// Nothing for a text that is not read to its end; an empty map for one that is but holds no string
// to keep.
std::optional<std::map<std::string, std::string>> jsonStrings(const std::string &text)
{
    return JsonReader(text).read();
}

} // namespace launch
