/*
 * Calls the socket library through the table that winsock() returns; when that pointer is null,
 * start-up and clean-up do nothing and a look-up finds nothing.
 */
#include "hostlookup.h"
#include "winsock_win32.h"

namespace platform
{

void socketLibraryStartup()
{
    if (const Winsock *library = winsock()) {
        WSADATA reply;
        library->WSAStartup(0x0010, &reply);
    }
}

void socketLibraryCleanup()
{
    if (const Winsock *library = winsock())
        library->WSACleanup();
}

std::optional<HostEntry> lookupHost(const std::string &hostName)
{
    const Winsock *library = winsock();
    const hostent *found = library ? library->gethostbyname(hostName.c_str()) : nullptr;
    if (!found)
        return std::nullopt;
    HostEntry entry;
    entry.h_length = found->h_length;
    // The list ends in a null pointer. Its bytes are copied because the library owns the hostent
    // and may overwrite it at the next look-up.
    for (char **address = found->h_addr_list; address && *address; ++address) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(*address);
        entry.h_addr_list.emplace_back(bytes, bytes + (found->h_length > 0 ? found->h_length : 0));
    }
    return entry;
}

} // namespace platform
