#pragma once
// A value of every registry type, with data that a store which kept only texts, or cut data at a
// NUL, or wrote texts back with a NUL of their own, would not give back: for the store tests of
// each platform.
#include "platform/registry.h"

#include <string>
#include <vector>

namespace storetest
{

inline const platform::RegValues &everyType()
{
    using namespace std::string_literals;
    static const platform::RegValues values = {
        {"None", platform::kRegNone, "\x00\x01\xfe"s},
        {"Empty none", platform::kRegNone, ""},
        {"Text", platform::kRegSz, "a text"},
        {"Text with its NUL", platform::kRegSz, "ends\0"s},
        {"Expandable", platform::kRegExpandSz, "%SystemRoot%\\vkr\0"s},
        {"Binary", platform::kRegBinary, "\x00\xff\x80\x7f\x00"s},
        {"Empty binary", platform::kRegBinary, ""},
        {"Dword", platform::kRegDword, "\x78\x56\x34\x12"s},
        {"Qword", platform::kRegQword, "\x01\x00\x00\x00\xff\xff\xff\xff"s},
        {"Texts", platform::kRegMultiSz, "one\0two\0\0"s},
    };
    return values;
}

} // namespace storetest
