#pragma once
// A key of the store opened for the tool, with its values and sub-keys listed in full, of any
// size the store holds. A listing that fails says why: it never stops short quietly.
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

template <typename Item> struct Listed {
    platform::RegStatus status = 0;
    std::vector<Item> items;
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
    // Closes the key now: after a change, the close's status tells whether the change held.
    [[nodiscard]] platform::RegStatus close();

    Listed<Value> values() const;
    Listed<std::string> subKeys() const;
    // The value of that name, compared without regard to case; status 2 when there is none.
    struct Found {
        platform::RegStatus status = 0;
        Value value;
    };
    Found find(const std::string &name) const;

private:
    platform::RegKey handle_ = 0;
    platform::RegStatus status_ = 0;
};

} // namespace krreg
