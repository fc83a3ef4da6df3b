#pragma once
// Where the settings store lives, as the player is told it in a message.
#include <string>

namespace platform
{

// The store's file (Linux); empty where the store is the system's registry (Windows).
std::string settingsStoreFile();

} // namespace platform
