// On Windows the client reads the registry, the launcher's store itself: nothing to hand over.
#include "clientstart.h"
#include "process.h"

namespace platform
{

std::int64_t startGameClient(const std::string &program, int windowStyle,
                             const std::function<ClientSettings()> &, const std::function<void()> &)
{
    return runCommandLine(program, windowStyle);
}

std::string handBackFilePath()
{
    return {};
}

void sweepHandBackLeftovers(const std::string &) {}

std::optional<std::string> readHandBackFile(const std::string &)
{
    return std::nullopt;
}

std::string winePrefixFor(const std::string &)
{
    return {};
}

} // namespace platform
