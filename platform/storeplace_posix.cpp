/*
 * Answers with registryStorePath(), worked out from the environment at each call.
 */
#include "storeplace.h"

#include "registry_sqlite.h"

namespace platform
{

std::string settingsStoreFile()
{
    return registryStorePath();
}

} // namespace platform
