#pragma once
// The running client's look-up at start on the X connection that Qt has open already, rather than
// on a second one: the look-up itself and its title matching are platform's.
#include <cstdint>
#include <string>

namespace app
{

// A top-level window titled so (platform::titleMatches), or 0. Off X (another Qt platform), the
// platform's own look-up.
std::uintptr_t findWindowOnDisplay(const std::string &title);

} // namespace app
