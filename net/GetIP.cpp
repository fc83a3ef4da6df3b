#include "GetIP.h"

#include "platform/hostlookup.h"

#include <algorithm>
#include <cstdio>

namespace net
{

namespace
{

// Whether the text is a dotted IPv4 address as FormatDottedQuad writes it: four numbers from 0
// to 255, without leading zeros, signs or blanks.
bool isPlainDottedQuad(const std::string &text)
{
    unsigned int numbers[4];
    char after;
    if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &numbers[0], &numbers[1], &numbers[2],
                    &numbers[3], &after) != 4 ||
        std::any_of(numbers, numbers + 4, [](unsigned int number) { return number > 255; }))
        return false;
    std::array<unsigned char, 4> bytes;
    std::copy_n(numbers, 4, bytes.begin());
    return FormatDottedQuad(bytes) == text;
}

} // namespace

std::string GetIP(std::string sHostName)
{
    // Every host look-up gives a dotted address back as its one address, without asking a name
    // server. Answered here, it needs no socket library: on Windows the box is filled before the
    // window shows, and loading the library would hold the window back.
    if (isPlainDottedQuad(sHostName))
        return sHostName;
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
