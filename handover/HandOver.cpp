/*
 * Turns the hand-over and hand-back messages into text and back. Both use the same unit, a field
 * with its length in front and a comma behind, and encode and decode must take the fields in the
 * same order, as nothing in the text labels them. Reader walks the text once from front to back,
 * and readTree takes the key trees from it. A decoder gives a result only when the first field
 * matches, the later ones parse and no byte is left over.
 */
#include "HandOver.h"

#include <charconv>

namespace winebridge
{
namespace
{

// A new version of either message says so: a bridge or a hand-back of an older launcher is
// refused whole, never read in part.
constexpr const char *kHandOverMagic = "kestrin-wine-bridge 2";
constexpr const char *kHandBackMagic = "kestrin-wine-key 2";

// The length counts bytes, so a field may itself hold colons, commas or NULs: "a,b" becomes
// "3:a,b,".
void put(std::string &out, const std::string &field)
{
    out += std::to_string(field.size());
    out += ':';
    out += field;
    out += ',';
}

// Keeps only a reference, so the text must outlive the reader. A failed field() leaves at_ where
// it was, so further calls fail too.
class Reader
{
public:
    explicit Reader(const std::string &text) : text_(text) {}

    std::optional<std::string> field()
    {
        std::size_t colon = text_.find(':', at_);
        if (colon == std::string::npos || colon == at_ || colon - at_ > 10)
            return std::nullopt;
        std::size_t length = 0;
        auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + colon, length);
        // The order of these tests keeps the unsigned subtraction from wrapping and the comma's
        // index inside the text. In "3:abc," 4 bytes follow the colon at 1: 3 fit, the comma is at
        // 5, and at_ moves to 6. In "5:ab," only 3 follow, so it is refused.
        if (error != std::errc() || end != text_.data() + colon ||
            length > text_.size() - colon - 1 || text_.size() - colon - 1 - length < 1 ||
            text_[colon + 1 + length] != ',')
            return std::nullopt;
        std::string result = text_.substr(colon + 1, length);
        at_ = colon + 2 + length;
        return result;
    }
    template <typename Number = long> std::optional<Number> number()
    {
        auto text = field();
        Number value = 0;
        if (!text || text->empty())
            return std::nullopt;
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (error != std::errc() || end != text->data() + text->size())
            return std::nullopt;
        return value;
    }
    bool atEnd() const { return at_ == text_.size(); }

private:
    const std::string &text_;
    std::size_t at_ = 0;
};

// An absent tree is the single field "-", which differs from "0", a tree without keys. One key ""
// with the value A, type 1, data "x" becomes "1:1,0:,1:1,1:A,1:1,1:x,".
void putTree(std::string &out, const std::optional<KeyTree> &tree)
{
    if (!tree) {
        put(out, "-");
        return;
    }
    put(out, std::to_string(tree->size()));
    for (const Key &key : *tree) {
        put(out, key.path);
        put(out, std::to_string(key.values.size()));
        for (const Value &value : key.values) {
            put(out, value.name);
            put(out, std::to_string(value.type));
            put(out, value.data);
        }
    }
}

// Counts are checked against what is left, so that a damaged count allocates nothing.
std::optional<std::optional<KeyTree>> readTree(Reader &in, std::size_t size)
{
    // The outer optional says whether the text could be read, the inner one whether it held a
    // tree.
    auto keys = in.field();
    if (keys && *keys == "-")
        return std::optional<KeyTree>();
    std::size_t count = 0;
    if (!keys || keys->empty() ||
        std::from_chars(keys->data(), keys->data() + keys->size(), count).ptr !=
            keys->data() + keys->size() ||
        count > size)
        return std::nullopt;
    KeyTree tree(count);
    for (Key &key : tree) {
        auto path = in.field();
        auto values = path ? in.number() : std::nullopt;
        if (!values || *values < 0 || std::size_t(*values) > size)
            return std::nullopt;
        key.path = std::move(*path);
        key.values.resize(*values);
        for (Value &value : key.values) {
            auto name = in.field();
            // Read as 32 unsigned bits: long is 32 bits with a sign on Windows and would refuse
            // the upper half of the types.
            auto type = name ? in.number<std::uint32_t>() : std::nullopt;
            auto data = type ? in.field() : std::nullopt;
            if (!data)
                return std::nullopt;
            value = {std::move(*name), *type, std::move(*data)};
        }
    }
    return std::optional<KeyTree>(std::move(tree));
}

} // namespace

std::string encode(const HandOver &handOver)
{
    std::string out;
    put(out, kHandOverMagic);
    put(out, handOver.program);
    put(out, handOver.clientFolder);
    put(out, std::to_string(handOver.windowStyle));
    put(out, handOver.handBackFile);
    put(out, handOver.prefix);
    put(out, handOver.keyPath);
    put(out, handOver.keyExists ? "1" : "0");
    putTree(out, handOver.key);
    putTree(out, handOver.lastHandBack);
    return out;
}

std::optional<HandOver> decodeHandOver(const std::string &text)
{
    Reader in(text);
    HandOver result;
    auto magic = in.field();
    auto program = in.field();
    auto folder = in.field();
    auto style = in.number();
    auto handBack = in.field();
    auto prefix = in.field();
    auto keyPath = in.field();
    auto keyExists = in.field();
    if (!magic || *magic != kHandOverMagic || !program || !folder || !style || !handBack ||
        !prefix || !keyPath || !keyExists || (*keyExists != "0" && *keyExists != "1"))
        return std::nullopt;
    auto key = readTree(in, text.size());
    // The store's tree must be there, so "-" is refused for it; for the last hand-back "-" is a
    // valid answer.
    auto last = key && *key ? readTree(in, text.size()) : std::nullopt;
    if (!last || !in.atEnd())
        return std::nullopt;
    result.program = *program;
    result.clientFolder = *folder;
    result.windowStyle = int(*style);
    result.handBackFile = *handBack;
    result.prefix = *prefix;
    result.keyPath = *keyPath;
    result.keyExists = *keyExists == "1";
    result.key = std::move(**key);
    result.lastHandBack = std::move(*last);
    return result;
}

std::string encode(const HandBack &handBack)
{
    std::string out;
    put(out, kHandBackMagic);
    put(out, handBack.prefix);
    putTree(out, handBack.key);
    return out;
}

std::optional<HandBack> decodeHandBack(const std::string &text)
{
    Reader in(text);
    auto magic = in.field();
    // Each read depends on the one before, so testing key covers the magic and the prefix as well.
    auto prefix = magic && *magic == kHandBackMagic ? in.field() : std::nullopt;
    auto key = prefix ? readTree(in, text.size()) : std::nullopt;
    if (!key || !in.atEnd())
        return std::nullopt;
    return HandBack{std::move(*prefix), std::move(*key)};
}

} // namespace winebridge
