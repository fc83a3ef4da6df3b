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

// The system's text for an error number (errno on POSIX, GetLastError on Windows). Where the
// system's text has a place for what failed ("Bad EXE format for %1."), `subject` (a file name,
// say) fills it; without a subject the place is left out with its wording ("Bad EXE format.").
std::string systemErrorText(int code, const std::string &subject = {});

// Throws PlatformError "call: text" for the error number.
[[noreturn]] void throwSystemError(const std::string &call, int code,
                                   const std::string &subject = {});

} // namespace platform
