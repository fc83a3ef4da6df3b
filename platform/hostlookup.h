#pragma once
// The host look-up of the socket library, as a copy of the host entry's two fields that the
// launcher reads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

struct HostEntry {
    std::int16_t h_length = 0;                           // bytes per address
    std::vector<std::vector<unsigned char>> h_addr_list; // addresses, in network order
};

// Starts and cleans up the socket library where it needs that (Windows); results are dropped.
void socketLibraryStartup();
void socketLibraryCleanup();

// The IPv4 entry for a host name or dotted text; nothing when the name cannot be looked up.
std::optional<HostEntry> lookupHost(const std::string &hostName);

} // namespace platform
