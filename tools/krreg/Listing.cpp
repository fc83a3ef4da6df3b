#include "Listing.h"

#include <utility>

using namespace platform;

namespace krreg
{
namespace
{

// Buffers grow until the name fits: the registry reports the size of a value's data, but not
// the length of a name that did not fit.
constexpr std::uint32_t kFirstNameLength = 256;
constexpr std::uint32_t kFirstDataSize = 4096;
constexpr std::uint32_t kLongestName = 1u << 30;

} // namespace

// A failed open is kept in status_ and does not throw; the destructor closes the handle only if
// the open succeeded.
OpenedKey::OpenedKey(const Key &key, std::uint32_t access)
{
    status_ = RegOpenKeyExA(key.root, key.path.c_str(), 0, access, &handle_);
}

// A key still open here was only read, or what was done with it failed and was told already: its
// close has nothing to add.
OpenedKey::~OpenedKey()
{
    if (status_ == 0 && handle_)
        CloseReadKey(handle_);
}

RegStatus OpenedKey::close()
{
    if (status_ != 0 || !handle_)
        return kErrorInvalidHandle;
    return RegCloseKey(std::exchange(handle_, 0));
}

Listed<Value> OpenedKey::values() const
{
    Listed<Value> listed;
    std::string name(kFirstNameLength, '\0');
    std::string data(kFirstDataSize, '\0');
    for (std::uint32_t i = 0;;) {
        // The call overwrites both lengths, so they are set to the full buffer sizes again before
        // each try.
        auto nameLength = std::uint32_t(name.size()), size = std::uint32_t(data.size());
        std::uint32_t type = 0;
        RegStatus status = RegEnumValueA(handle_, i, name.data(), &nameLength, &type,
                                         reinterpret_cast<unsigned char *>(data.data()), &size);
        if (status == kErrorMoreData) {
            // A reported size above the buffer means the data did not fit; otherwise it was the
            // name, which doubles: 256, 512, 1024. The index stays, so the item is read again.
            if (size > data.size())
                data.resize(size);
            else if (name.size() < kLongestName)
                name.resize(name.size() * 2);
            else
                return {status, {}};
            continue;
        }
        if (status == kErrorNoMoreItems)
            return listed;
        if (status != kErrorSuccess)
            return {status, {}};
        listed.items.push_back({name.substr(0, nameLength), type, data.substr(0, size)});
        ++i;
    }
}

Listed<std::string> OpenedKey::subKeys() const
{
    Listed<std::string> listed;
    std::string name(kFirstNameLength, '\0');
    for (std::uint32_t i = 0;;) {
        auto length = std::uint32_t(name.size());
        RegStatus status = RegEnumKeyExA(handle_, i, name.data(), &length);
        // At the length limit this no longer matches, and the status is returned below as a
        // failure.
        if (status == kErrorMoreData && name.size() < kLongestName) {
            name.resize(name.size() * 2);
            continue;
        }
        if (status == kErrorNoMoreItems)
            return listed;
        if (status != kErrorSuccess)
            return {status, {}};
        listed.items.push_back(name.substr(0, length));
        ++i;
    }
}

OpenedKey::Found OpenedKey::find(const std::string &name) const
{
    // A failed listing returns its own status, so it is not mistaken for a missing value.
    Listed<Value> all = values();
    if (all.status)
        return {all.status, {}};
    for (Value &value : all.items)
        if (equalsNoCase(value.name, name))
            return {kErrorSuccess, value};
    return {kErrorFileNotFound, {}};
}

} // namespace krreg
