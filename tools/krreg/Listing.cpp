#include "Listing.h"

using namespace platform;

namespace krreg
{

OpenedKey::OpenedKey(const Key &key, std::uint32_t access)
{
    status_ = RegOpenKeyExA(key.root, key.path.c_str(), 0, access, &handle_);
}

OpenedKey::~OpenedKey()
{
    if (status_ == 0)
        RegCloseKey(handle_);
}

std::vector<Value> OpenedKey::values() const
{
    std::vector<Value> result;
    std::vector<unsigned char> data(1 << 20);
    for (std::uint32_t i = 0;; ++i) {
        char name[16384];
        std::uint32_t nameLength = sizeof name, size = std::uint32_t(data.size()), type = 0;
        if (RegEnumValueA(handle_, i, name, &nameLength, &type, data.data(), &size) != 0)
            break;
        result.push_back({std::string(name, nameLength), type,
                          std::string(reinterpret_cast<char *>(data.data()), size)});
    }
    return result;
}

std::vector<std::string> OpenedKey::subKeys() const
{
    std::vector<std::string> result;
    for (std::uint32_t i = 0;; ++i) {
        char name[256];
        std::uint32_t length = sizeof name;
        if (RegEnumKeyExA(handle_, i, name, &length) != 0)
            break;
        result.emplace_back(name, length);
    }
    return result;
}

std::optional<Value> OpenedKey::find(const std::string &name) const
{
    for (Value &value : values())
        if (equalsNoCase(value.name, name))
            return value;
    return std::nullopt;
}

} // namespace krreg
