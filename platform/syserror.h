#pragma once
#include <stdexcept>
#include <string>

namespace platform
{

// A platform call that failed: names the call and carries the system's own error text.
class PlatformError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The system's text for an error number (errno on POSIX, GetLastError on Windows).
std::string systemErrorText(int code);

// Throws PlatformError "call: text" for the error number.
[[noreturn]] void throwSystemError(const std::string &call, int code);

} // namespace platform
