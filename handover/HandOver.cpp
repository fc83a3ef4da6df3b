/*
 * Turns a hand-over, or a bare list of values, into one string and back. Both forms are a run of
 * fields that put writes as length, colon, bytes and comma, and each begins with its own magic
 * field. Reader walks such a run with a single position, so the decoders have to ask for the
 * fields in exactly the order the encoders wrote them. Decoding is all or nothing: a malformed
 * field, a wrong magic or text left over at the end gives nullopt.
 */
#include "HandOver.h"

#include <charconv>

namespace winebridge
{
namespace
{

constexpr const char *kHandOverMagic = "kestrin-wine-bridge 1";
constexpr const char *kValuesMagic = "kestrin-wine-values 1";

// The size counts bytes, so a field may itself hold colons and commas; an empty one becomes "0:,".
void put(std::string &out, const std::string &field)
{
    out += std::to_string(field.size());
    out += ':';
    out += field;
    out += ',';
}

class Reader
{
public:
    explicit Reader(const std::string &text) : text_(text) {}

    std::optional<std::string> field()
    {
        std::size_t colon = text_.find(':', at_);
        // The length needs one to ten characters before its colon; the position moves only once a
        // whole field has been accepted.
        if (colon == std::string::npos || colon == at_ || colon - at_ > 10)
            return std::nullopt;
        std::size_t length = 0;
        auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + colon, length);
        // The length is compared with the bytes after the colon before it is subtracted from them,
        // so a huge one cannot wrap round. For "3:abc," four bytes follow the colon, one remains
        // for the comma, and the position ends at 6, the text's size.
        if (error != std::errc() || end != text_.data() + colon ||
            length > text_.size() - colon - 1 || text_.size() - colon - 1 - length < 1 ||
            text_[colon + 1 + length] != ',')
            return std::nullopt;
        std::string result = text_.substr(colon + 1, length);
        at_ = colon + 2 + length;
        return result;
    }
    std::optional<long> number()
    {
        auto text = field();
        long value = 0;
        if (!text || text->empty())
            return std::nullopt;
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (error != std::errc() || end != text->data() + text->size())
            return std::nullopt;
        return value;
    }
    bool atEnd() const { return at_ == text_.size(); }

private:
    // Only a reference: the text has to outlive the Reader.
    const std::string &text_;
    std::size_t at_ = 0;
};

void putValues(std::string &out, const Values &values)
{
    put(out, std::to_string(values.size()));
    for (const auto &[name, text] : values) {
        put(out, name);
        put(out, text);
    }
}

std::optional<Values> readValues(Reader &in)
{
    auto count = in.number();
    if (!count || *count < 0)
        return std::nullopt;
    Values values;
    // The list grows as pairs are read, so a count larger than the text bears out ends at the
    // first missing field, without a large allocation beforehand.
    for (long i = 0; i < *count; ++i) {
        auto name = in.field();
        auto text = name ? in.field() : std::nullopt;
        if (!text)
            return std::nullopt;
        values.emplace_back(std::move(*name), std::move(*text));
    }
    return values;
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
    put(out, handOver.keyPath);
    put(out, handOver.keyExists ? "1" : "0");
    putValues(out, handOver.values);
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
    auto keyPath = in.field();
    auto keyExists = in.field();
    if (!magic || *magic != kHandOverMagic || !program || !folder || !style || !handBack ||
        !keyPath || !keyExists || (*keyExists != "0" && *keyExists != "1"))
        return std::nullopt;
    auto values = readValues(in);
    if (!values || !in.atEnd())
        return std::nullopt;
    result.program = *program;
    result.clientFolder = *folder;
    result.windowStyle = int(*style);
    result.handBackFile = *handBack;
    result.keyPath = *keyPath;
    result.keyExists = *keyExists == "1";
    result.values = std::move(*values);
    return result;
}

std::string encode(const Values &values)
{
    std::string out;
    put(out, kValuesMagic);
    putValues(out, values);
    return out;
}

std::optional<Values> decodeValues(const std::string &text)
{
    Reader in(text);
    auto magic = in.field();
    if (!magic || *magic != kValuesMagic)
        return std::nullopt;
    auto values = readValues(in);
    if (!values || !in.atEnd())
        return std::nullopt;
    return values;
}

} // namespace winebridge
