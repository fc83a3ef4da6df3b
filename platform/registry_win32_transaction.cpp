// The Windows registry has no transaction for a caller like this one: the calls take effect one
// by one.
#include "registrytransaction.h"

namespace platform
{

const bool kRegInOneTransactionIsWhole = false;

RegStatus RegInOneTransaction(const std::function<RegStatus()> &work)
{
    return work();
}

} // namespace platform
