/*
 * Looks up IPv4 addresses through getaddrinfo and copies them into a HostEntry, so that the
 * library's list can be freed before returning; start-up and clean-up have nothing to do here.
 */
#include "hostlookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform
{

void socketLibraryStartup() {}
void socketLibraryCleanup() {}

std::optional<HostEntry> lookupHost(const std::string &hostName)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    HostEntry entry;
    entry.h_length = 4;
    for (addrinfo *info = found; info; info = info->ai_next) {
        const auto *address = reinterpret_cast<const sockaddr_in *>(info->ai_addr);
        const auto *bytes = reinterpret_cast<const unsigned char *>(&address->sin_addr);
        entry.h_addr_list.emplace_back(bytes, bytes + 4);
    }
    freeaddrinfo(found);
    return entry;
}

} // namespace platform
