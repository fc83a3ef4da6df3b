#pragma once
// Many calls of registry.h as one change of the store, for the store tool's import.
#include "registry.h"

#include <functional>

namespace platform
{

// Runs `work`, which calls the functions of registry.h, and keeps what it did only when it
// returns 0. On the SQLite store it is one transaction: another process sees all of it or none of
// it, and a failure at any step, or a non-zero status, leaves the store as it was. The store is
// created when there is none. The Windows registry has no such transaction: there the calls take
// effect one by one as `work` makes them.
RegStatus RegInOneTransaction(const std::function<RegStatus()> &work);
// Whether a failed RegInOneTransaction leaves the store as it was.
extern const bool kRegInOneTransactionIsWhole;

} // namespace platform
