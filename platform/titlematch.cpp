/*
 * Compares two titles byte by byte after raising a to z to upper case, so letters outside ASCII
 * must match exactly.
 */
#include "windowlookup.h"

namespace platform
{

namespace
{
char folded(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
} // namespace

bool titleMatches(const std::string &title, const std::string &wanted)
{
    if (title.size() != wanted.size())
        return false;
    for (std::size_t i = 0; i < title.size(); ++i)
        if (folded(title[i]) != folded(wanted[i]))
            return false;
    return true;
}

} // namespace platform
