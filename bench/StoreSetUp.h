#pragma once
// A bench's store set up before anything is timed: a step that fails ends the bench with the
// store's reason, since figures taken over a store that is not as meant would mislead.
#include "settings/GameKey.h"

#include <cstdio>
#include <cstdlib>

inline void requireStored(platform::RegStatus status, const char *what)
{
    if (status == platform::kErrorSuccess)
        return;
    std::fprintf(stderr, "%s: %s\n", what, settings::StoreFailureText(status).c_str());
    std::exit(1);
}
