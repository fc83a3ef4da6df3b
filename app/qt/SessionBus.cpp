#include "SessionBus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace app
{

namespace
{

bool set(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && *value;
}

} // namespace

void skipBusStartThatCannotSucceed()
{
#ifdef KRL_DBUS_LAUNCH_PATH
    if (set("DBUS_SESSION_BUS_ADDRESS") || access(KRL_DBUS_LAUNCH_PATH, X_OK) == 0)
        return;
    // The place libdbus looks at first; a bus that appears there is still found.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string place = std::string(runtime && *runtime ? runtime : "/nonexistent") + "/bus";
    struct stat found;
    if (stat(place.c_str(), &found) == 0)
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + place).c_str(), 1);
#endif
}

} // namespace app
