/*
 * Gathers window titles through an EnumWindows callback, and leaves the search for one title to
 * FindWindowA rather than to titleMatches.
 */
#include "win32.h"
#include "windowlookup.h"

namespace platform
{

namespace
{
BOOL CALLBACK collectTitle(HWND window, LPARAM list)
{
    char title[512];
    // An untitled window gives length 0 and so an empty entry; a longer title is cut to 511
    // characters.
    int length = GetWindowTextA(window, title, sizeof title);
    reinterpret_cast<std::vector<std::string> *>(list)->emplace_back(title, length);
    return TRUE;
}
} // namespace

std::vector<std::string> topLevelWindowTitles()
{
    std::vector<std::string> titles;
    EnumWindows(collectTitle, reinterpret_cast<LPARAM>(&titles));
    return titles;
}

std::uintptr_t findTopLevelWindow(const std::string &title)
{
    return reinterpret_cast<std::uintptr_t>(FindWindowA(nullptr, title.c_str()));
}

} // namespace platform
