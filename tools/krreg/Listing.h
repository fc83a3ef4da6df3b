#pragma once
// A key of the store opened for the tool, with its values and sub-keys listed in full.
#include "Arguments.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace krreg
{

struct Value {
    std::string name;
    std::uint32_t type = 0;
    std::string data;
};

class OpenedKey
{
public:
    OpenedKey(const Key &key, std::uint32_t access);
    ~OpenedKey();
    OpenedKey(const OpenedKey &) = delete;
    OpenedKey &operator=(const OpenedKey &) = delete;
    platform::RegStatus status() const { return status_; }
    platform::RegKey handle() const { return handle_; }

    std::vector<Value> values() const;
    std::vector<std::string> subKeys() const;
    // The value of that name, compared without regard to case.
    std::optional<Value> find(const std::string &name) const;

private:
    platform::RegKey handle_ = 0;
    platform::RegStatus status_ = 0;
};

} // namespace krreg
