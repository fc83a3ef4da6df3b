#pragma once
#include <stdexcept>

namespace launch
{

// A start of the client that could not be made, in the words the player reads: what is missing
// or at fault, and what to do where there is something to do.
class LaunchFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace launch
