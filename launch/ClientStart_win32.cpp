// On Windows the client reads the registry, the launcher's store itself: nothing to hand over and
// nothing handed back.
#include "ClientStart.h"

#include "platform/process.h"

namespace launch
{

std::int64_t StartGameClient(const std::string &program, int windowStyle,
                             const std::function<void()> &)
{
    return platform::runCommandLine(program, windowStyle);
}

void TakeInHandedBackSettings() {}

std::string handBackFilePath()
{
    return {};
}

} // namespace launch
