#include "syserror.h"

#include <cstring>

namespace platform
{

std::string systemErrorText(int code)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not be the buffer.
    return strerror_r(code, buffer, sizeof buffer);
}

void throwSystemError(const std::string &call, int code)
{
    throw PlatformError(call + ": " + systemErrorText(code));
}

} // namespace platform
