// The module's operations on a key as a whole: whether it can be written, and all its values.
#include "Reg.h"

using namespace platform;

namespace Reg
{

RegStatus CheckKeyWritable(std::string &sKeyPath)
{
    SplitKeyPath(sKeyPath, hRootKey);
    if (hRootKey == 0)
        return kErrorBadKey;
    // A create asks for the whole store (a store that is read-only, damaged or refused fails it);
    // the open for writing asks for the key's own rights.
    if (RegStatus created = leftInLastResult(RegCreateKeyA(hRootKey, sKeyPath.c_str(), &hOpenKey)))
        return created;
    if (RegStatus closed = leftInLastResult(RegCloseKey(hOpenKey)))
        return closed;
    if (RegStatus opened =
            leftInLastResult(RegOpenKeyExA(hRootKey, sKeyPath.c_str(), 0, kKeyWrite, &hOpenKey)))
        return opened;
    return leftInLastResult(RegCloseKey(hOpenKey));
}

RegStatus ReadKeyValues(std::string &sKeyPath,
                        std::vector<std::pair<std::string, std::string>> &values,
                        std::size_t *otherValues)
{
    values.clear();
    if (otherValues)
        *otherValues = 0;
    SplitKeyPath(sKeyPath, hRootKey);
    if (hRootKey == 0)
        return kErrorBadKey;
    if (RegStatus opened =
            leftInLastResult(RegOpenKeyExA(hRootKey, sKeyPath.c_str(), 0, kKeyRead, &hOpenKey)))
        return opened;
    RegStatus outcome = kErrorSuccess;
    std::vector<unsigned char> data(1 << 16);
    std::vector<char> name(16384);
    for (std::uint32_t index = 0;;) {
        std::uint32_t nameLength = std::uint32_t(name.size()), size = std::uint32_t(data.size());
        std::uint32_t type = 0;
        const RegStatus listed = leftInLastResult(
            RegEnumValueA(hOpenKey, index, name.data(), &nameLength, &type, data.data(), &size));
        if (listed == kErrorMoreData && size > data.size()) {
            data.resize(size);
            continue;
        }
        if (listed == kErrorNoMoreItems)
            break;
        if (listed != kErrorSuccess) {
            outcome = listed;
            break;
        }
        ++index;
        if (type != kRegSz) {
            if (otherValues)
                ++*otherValues;
            continue;
        }
        std::string text(reinterpret_cast<const char *>(data.data()), size);
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        values.emplace_back(std::string(name.data(), nameLength), std::move(text));
    }
    const RegStatus closed = leftInLastResult(RegCloseKey(hOpenKey));
    return outcome ? outcome : closed;
}

} // namespace Reg
