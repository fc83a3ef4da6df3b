#include "instance.h"
#include "syserror.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform
{

bool previousInstanceRunning()
{
    static const bool running = [] {
        // An abstract socket: bound for the life of the process, gone with it even after
        // SIGKILL, and no file to leave behind.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throwSystemError("socket(AF_UNIX)", errno);
        std::string name = "kestrin-launcher-" + std::to_string(getuid());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0)
            return false; // fd stays open, and bound, until the process ends
        int error = errno;
        close(fd);
        if (error != EADDRINUSE)
            throwSystemError("bind(\"@" + name + "\")", error);
        return true;
    }();
    return running;
}

} // namespace platform
