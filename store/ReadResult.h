#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// What a read of the store gives: a text, or no value when the key could not be opened. No value
// is unequal to every text, and counts as 0 where a number is needed. The status says how the
// read went: 0 when the value was read, else the status of the store function that failed.
class ReadResult
{
public:
    static ReadResult noValue(std::int32_t status = 0) { return ReadResult(status); }
    explicit ReadResult(std::string text, std::int32_t status = 0)
        : text_(std::move(text)), hasValue_(true), status_(status)
    {
    }

    bool hasValue() const { return hasValue_; }
    // The text; empty for no value.
    const std::string &text() const { return text_; }
    std::int32_t status() const { return status_; }

    friend bool operator==(const ReadResult &result, std::string_view text)
    {
        return result.hasValue_ && result.text_ == text;
    }

private:
    explicit ReadResult(std::int32_t status) : status_(status) {}
    std::string text_;
    bool hasValue_ = false;
    std::int32_t status_ = 0;
};
