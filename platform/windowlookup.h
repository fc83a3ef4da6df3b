#pragma once
// Looking up a top-level window by its whole title, compared without regard to case.
#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

// The titles of the top-level windows of the desktop; empty when no display can be reached.
std::vector<std::string> topLevelWindowTitles();

// Whether a window title equals the wanted title, ignoring the case of its letters.
bool titleMatches(const std::string &title, const std::string &wanted);

// A handle of a top-level window titled so, or 0 when there is none.
std::uintptr_t findTopLevelWindow(const std::string &title);

} // namespace platform
