#pragma once
#include "store/ReadResult.h"

#include <ostream>

namespace store
{

// Lets test failures show a read result as the text it holds, or as "no value". In the result's
// namespace, where the test framework looks for it.
inline void PrintTo(const ReadResult &result, std::ostream *out)
{
    if (result.hasValue())
        *out << '"' << result.text() << '"';
    else
        *out << "(no value)";
}

} // namespace store
