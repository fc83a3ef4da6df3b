/*
 * Looks a host up and writes the first four bytes of its first address as dotted text, between a
 * start and a cleanup of the socket library. A shorter address or an empty list leaves the result
 * empty.
 */
#include "GetIP.h"

#include "platform/hostlookup.h"

#include <algorithm>

namespace net
{

std::string GetIP(std::string sHostName)
{
    platform::socketLibraryStartup();
    std::string result;
    if (auto entry = platform::lookupHost(sHostName)) {
        if (entry->h_length >= 4 && !entry->h_addr_list.empty() &&
            entry->h_addr_list.front().size() >= 4) {
            std::array<unsigned char, 4> bytes{};
            std::copy_n(entry->h_addr_list.front().begin(), 4, bytes.begin());
            result = FormatDottedQuad(bytes);
        }
    }
    platform::socketLibraryCleanup();
    return result;
}

std::string FormatDottedQuad(const std::array<unsigned char, 4> &bytes)
{
    // to_string takes each byte as an int, so 127 gives "127", not a character.
    return std::to_string(bytes[0]) + '.' + std::to_string(bytes[1]) + '.' +
           std::to_string(bytes[2]) + '.' + std::to_string(bytes[3]);
}

} // namespace net
