/*
 * Gives an empty path, as no file of its own holds the settings.
 */
#include "storeplace.h"

namespace platform
{

std::string settingsStoreFile()
{
    return {};
}

} // namespace platform
