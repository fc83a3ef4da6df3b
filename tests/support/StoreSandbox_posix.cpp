#include "StoreSandbox.h"
#include "platform/registry_sqlite.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

StoreSandbox::StoreSandbox()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "krl-store-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    setenv(platform::kStoreDirVariable, folder_.c_str(), 1);
}

StoreSandbox::~StoreSandbox()
{
    unsetenv(platform::kStoreDirVariable);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}
