#pragma once

namespace platform
{

// The previous-instance flag: true when another copy of the launcher runs for this user. The first
// call claims the flag for this process until it ends; programs that it starts do not inherit it.
// Throws PlatformError when the flag cannot be had (on POSIX: no folder of the user's own).
bool previousInstanceRunning();

} // namespace platform
