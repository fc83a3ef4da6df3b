#pragma once
#include <string>
#include <string_view>

// What a read of the store gives: a text, or no value when the key could not be opened. No value
// is unequal to every text, and counts as 0 where a number is needed.
class ReadResult
{
public:
    static ReadResult noValue() { return ReadResult(); }
    explicit ReadResult(std::string text) : text_(std::move(text)), hasValue_(true) {}

    bool hasValue() const { return hasValue_; }
    // The text; empty for no value.
    const std::string &text() const { return text_; }

    friend bool operator==(const ReadResult &result, std::string_view text)
    {
        return result.hasValue_ && result.text_ == text;
    }

private:
    ReadResult() = default;
    std::string text_;
    bool hasValue_ = false;
};
