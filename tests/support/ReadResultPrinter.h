#pragma once
#include "store/ReadResult.h"

#include <ostream>

// Lets test failures show a read result as the text it holds, or as "no value".
inline void PrintTo(const ReadResult &result, std::ostream *out)
{
    if (result.hasValue())
        *out << '"' << result.text() << '"';
    else
        *out << "(no value)";
}
