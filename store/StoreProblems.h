#pragma once
// What the player is told when the settings store fails, or when it mended itself: one sentence
// each, naming the store's file (on Linux) and, where the store refused it, why. Shared by the
// launcher and the store tool.
#include "platform/registry.h"

#include <optional>
#include <string>

namespace store
{

// Why a store operation gave `status` (not 0), naming the file at fault: the store, its folder or
// its lock file, with the reason it was refused ("writable by others", "owned by another user",
// "a symbolic link", ...), a full disk as such: what the status carries (platform/storefile.h).
std::string StoreFailureText(const platform::RegStatus &status);

// Once, after the store set a damaged store aside and left its place for a new one: a notice
// naming both files. Nothing when that did not happen (and on Windows, never).
std::optional<std::string> TakeSetAsideNotice();

} // namespace store
