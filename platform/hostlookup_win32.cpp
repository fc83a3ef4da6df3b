/*
 * Brackets the use of Winsock and copies gethostbyname's answer into a HostEntry;
 * socketLibraryStartup has to run before the first lookupHost.
 */
#include "hostlookup.h"
#include "win32.h"

namespace platform
{

void socketLibraryStartup()
{
    WSADATA reply;
    WSAStartup(0x0010, &reply);
}

void socketLibraryCleanup()
{
    WSACleanup();
}

std::optional<HostEntry> lookupHost(const std::string &hostName)
{
    // The entry belongs to Winsock and a later call on this thread may overwrite it, hence the
    // copy.
    const hostent *found = gethostbyname(hostName.c_str());
    if (!found)
        return std::nullopt;
    HostEntry entry;
    entry.h_length = found->h_length;
    for (char **address = found->h_addr_list; address && *address; ++address) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(*address);
        entry.h_addr_list.emplace_back(bytes, bytes + (found->h_length > 0 ? found->h_length : 0));
    }
    return entry;
}

} // namespace platform
