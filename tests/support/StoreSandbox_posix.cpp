/*
 * Points the store's environment variable at a fresh temporary folder, until the destructor
 * restores the old value and deletes the folder.
 */
#include "StoreSandbox.h"
#include "platform/registry_sqlite.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

StoreSandbox::StoreSandbox()
{
    // mkdtemp fills in the X's in place, so the string holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "krl-store-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    if (const char *previous = std::getenv(platform::kStoreDirVariable))
        previous_ = previous;
    setenv(platform::kStoreDirVariable, folder_.c_str(), 1);
}

// Sandboxes nest: the one made before this one is the store again afterwards.
StoreSandbox::~StoreSandbox()
{
    if (previous_.empty())
        unsetenv(platform::kStoreDirVariable);
    else
        setenv(platform::kStoreDirVariable, previous_.c_str(), 1);
    // With an error code, remove_all reports failure without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}
