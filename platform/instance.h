#pragma once

namespace platform
{

// The previous-instance flag: true when another copy of the launcher runs for this user. The first
// call claims the flag for this process until it ends; programs that it starts do not inherit it.
bool previousInstanceRunning();

} // namespace platform
