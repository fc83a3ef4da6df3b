#pragma once
#include "platform/registry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace store
{

// What a read of the store gives: a text, or no value when the key could not be opened. No value
// is unequal to every text, and counts as 0 where a number is needed. The status says how the
// read went: 0 when the value was read, else the status of the store function that failed, with
// its reason.
class ReadResult
{
public:
    static ReadResult noValue(platform::RegStatus status = 0) { return ReadResult(status); }
    explicit ReadResult(std::string text, platform::RegStatus status = 0)
        : text_(std::move(text)), hasValue_(true), status_(std::move(status))
    {
    }

    bool hasValue() const { return hasValue_; }
    // The text; empty for no value.
    const std::string &text() const { return text_; }
    const platform::RegStatus &status() const { return status_; }

    friend bool operator==(const ReadResult &result, std::string_view text)
    {
        return result.hasValue_ && result.text_ == text;
    }

private:
    explicit ReadResult(platform::RegStatus status) : status_(std::move(status)) {}
    std::string text_;
    bool hasValue_ = false;
    platform::RegStatus status_;
};

} // namespace store
