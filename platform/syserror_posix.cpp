#include "syserror.h"

#include <cstring>

namespace platform
{

std::string systemErrorText(int code, const std::string &)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not be the buffer.
    return strerror_r(code, buffer, sizeof buffer);
}

void throwSystemError(const std::string &call, int code, const std::string &)
{
    throw PlatformError(call + ": " + systemErrorText(code));
}

} // namespace platform
