#pragma once
// The window look-up of windowlookup.h on an X connection that the caller already has (the
// toolkit's own, say), rather than on one of its own: no second connection to the X server, and
// so no second set-up exchange with it, at start.
#include "windowlookup.h"

#include <xcb/xcb.h>

namespace platform
{

// findTopLevelWindow on `connection`, on its screen `screenNumber`; 0 on a connection that has
// failed.
std::uintptr_t findTopLevelWindowOn(xcb_connection_t *connection, int screenNumber,
                                    const std::string &title);

} // namespace platform
