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

// A failure that the player can mend where they are (install a missing part, say), whose text
// says how: the launcher tells it with the warning icon and stays open, for Play to be pressed
// again, instead of ending.
class MendableLaunchFailure : public LaunchFailure
{
public:
    using LaunchFailure::LaunchFailure;
};

} // namespace launch
