/*
 * Carries out each settings operation as a few registry calls on a key path given as text.
 * SplitKeyPath first cuts the path into a root handle and a sub path; a root of 0 ends the
 * operation before the store is touched, otherwise the key is opened, used and closed, or handled
 * in a single call. Handles, buffer and last code are module globals without a lock, so operations
 * must not overlap. RegErrorText stands apart and only turns a code into words.
 */
#include "Reg.h"

#include <iostream>
#include <utility>

using namespace platform;

namespace Reg
{

RegKey hRootKey = 0;
RegKey hOpenKey = 0;
std::int32_t lLastResult = 0;
std::string sReadBuffer;
std::int32_t lReadBufferSize = 0;

namespace
{

std::function<void(const std::string &)> &messageSink()
{
    // Built on first use, so a sink can be set even while other files' globals are still being
    // constructed.
    static std::function<void(const std::string &)> sink = [](const std::string &prompt) {
        std::cerr << prompt << '\n';
    };
    return sink;
}

// The launcher's values are texts: a value of another type is, to a read, one that the key lacks.
// The query leaves the buffer as it was then, and fails.
RegStatus asMissing()
{
    sReadBuffer.assign(kReadBufferLength, ' ');
    lReadBufferSize = std::int32_t(sReadBuffer.size());
    return kErrorFileNotFound;
}

} // namespace

RegStatus leftInLastResult(RegStatus status)
{
    lLastResult = status;
    return status;
}

void SetMessageSink(std::function<void(const std::string &prompt)> sink)
{
    messageSink() = std::move(sink);
}

void SplitKeyPath(std::string &sKeyPath, RegKey &hRoot)
{
    std::size_t backslash = sKeyPath.find('\\');
    // Leaves the backslash's position counted from 1, or 0 without one: "HKEY_USERS\Soft" leaves
    // 11.
    lLastResult = backslash == std::string::npos ? 0 : std::int32_t(backslash + 1);
    // An empty path already fails the prefix comparison, so back() is never called on an empty
    // string.
    if (sKeyPath.compare(0, 5, "HKEY_") != 0 || sKeyPath.size() < 5 || sKeyPath.back() == '\\') {
        messageSink()("Incorrect Format:\n\n" + sKeyPath);
        hRoot = 0;
        return;
    }
    if (backslash == std::string::npos) {
        hRoot = RootKeyFromName(sKeyPath);
        sKeyPath.clear();
    } else {
        // The root name is read before sKeyPath is overwritten. An unknown root such as "HKEY_X\A"
        // shows no message, but gives handle 0 with the path already cut to "A".
        hRoot = RootKeyFromName(sKeyPath.substr(0, backslash));
        sKeyPath = sKeyPath.substr(backslash + 1);
    }
}

RegKey RootKeyFromName(const std::string &sRootName)
{
    static const std::pair<const char *, RegKey> roots[] = {
        {"HKEY_CLASSES_ROOT", kHkeyClassesRoot},
        {"HKEY_CURRENT_USER", kHkeyCurrentUser},
        {"HKEY_LOCAL_MACHINE", kHkeyLocalMachine},
        {"HKEY_USERS", kHkeyUsers},
        {"HKEY_PERFORMANCE_DATA", kHkeyPerformanceData},
        {"HKEY_CURRENT_CONFIG", kHkeyCurrentConfig},
        {"HKEY_DYN_DATA", kHkeyDynData},
    };
    for (const auto &[name, handle] : roots)
        if (sRootName == name)
            return handle;
    return 0;
}

store::ReadResult ReadKeyValue(std::string &sKeyPath, const std::string &sValueName)
{
    SplitKeyPath(sKeyPath, hRootKey);
    // This result carries the text "Error" and so has a value; only its status tells it from a
    // stored text.
    if (hRootKey == 0)
        return store::ReadResult("Error", kErrorBadKey);
    const RegStatus opened =
        leftInLastResult(RegOpenKeyExA(hRootKey, sKeyPath.c_str(), 0, kKeyRead, &hOpenKey));
    if (opened)
        return store::ReadResult::noValue(opened);
    // Refilled before each query, so a query that writes nothing yields 255 blanks and not the
    // previous value.
    sReadBuffer.assign(kReadBufferLength, ' ');
    lReadBufferSize = std::int32_t(sReadBuffer.size());
    // Starting as text keeps a query that fails without reporting a type from being taken for a
    // value of another type.
    std::uint32_t type = kRegSz;
    auto size = static_cast<std::uint32_t>(lReadBufferSize);
    // The result is whatever the buffer holds, whatever the query reported; only a value that is
    // no text is taken for a missing one.
    RegStatus queried = leftInLastResult(
        RegQueryValueExA(hOpenKey, sValueName.c_str(), nullptr, &type,
                         reinterpret_cast<unsigned char *>(sReadBuffer.data()), &size));
    lReadBufferSize = std::int32_t(size);
    if (type != kRegSz && (queried == kErrorSuccess || queried == kErrorMoreData))
        queried = leftInLastResult(asMissing());
    // The close overwrites lLastResult, so the query's status lives on only in queried, which wins
    // over a failed close.
    const RegStatus closed = leftInLastResult(RegCloseKey(hOpenKey));
    // The first NUL ends the text: "ON", a NUL and 252 blanks give "ON". Without a NUL all 255
    // characters are returned, as after asMissing.
    std::size_t nul = sReadBuffer.find('\0');
    return store::ReadResult(nul == std::string::npos ? sReadBuffer : sReadBuffer.substr(0, nul),
                             queried ? queried : closed);
}

RegStatus WriteKeyValue(std::string &sKeyPath, const std::string &sValueName,
                        const std::string &sValue)
{
    SplitKeyPath(sKeyPath, hRootKey);
    if (hRootKey == 0)
        return kErrorBadKey;
    // Opening does not create, so a write to a missing key ends here.
    const RegStatus opened =
        leftInLastResult(RegOpenKeyExA(hRootKey, sKeyPath.c_str(), 0, kKeyWrite, &hOpenKey));
    if (opened)
        return opened;
    const RegStatus set =
        leftInLastResult(RegSetValueExA(hOpenKey, sValueName.c_str(), 0, kRegSz,
                                        reinterpret_cast<const unsigned char *>(sValue.data()),
                                        static_cast<std::uint32_t>(sValue.size())));
    // Closed even when the write failed, or the handle would leak; the write's failure is then the
    // one reported.
    const RegStatus closed = leftInLastResult(RegCloseKey(hOpenKey));
    return set ? set : closed;
}

RegStatus CreateKeyPath(std::string &sKeyPath)
{
    SplitKeyPath(sKeyPath, hRootKey);
    if (hRootKey == 0)
        return kErrorBadKey;
    const RegStatus created =
        leftInLastResult(RegCreateKeyA(hRootKey, sKeyPath.c_str(), &hOpenKey));
    if (created)
        return created;
    return leftInLastResult(RegCloseKey(hOpenKey));
}

RegStatus CreateKeyWithValues(std::string &sKeyPath, const RegTexts &values)
{
    SplitKeyPath(sKeyPath, hRootKey);
    if (hRootKey == 0)
        return kErrorBadKey;
    // One call takes the whole set of values; no handle is opened here, so hOpenKey stays as it
    // was.
    return leftInLastResult(RegSetTextValues(hRootKey, sKeyPath.c_str(), values));
}

RegStatus DeleteKeyPath(std::string &sKeyPath)
{
    SplitKeyPath(sKeyPath, hRootKey);
    if (hRootKey == 0)
        return kErrorBadKey;
    return leftInLastResult(RegDeleteKeyA(hRootKey, sKeyPath.c_str()));
}

std::string RegErrorText(std::int32_t lCode)
{
    switch (lCode) {
    case kErrorBadDb:
    case kErrorRegistryCorrupt:
        return "The Registry Database is corrupt!";
    case kErrorFileNotFound:
    case kErrorBadKey:
        return "Bad Key Name";
    case kErrorCantOpen:
        return "Can't Open Key";
    case kErrorTooManyOpenFiles:
    case kErrorCantRead:
        return "Can't Read Key";
    case kErrorAccessDenied:
        return "Access to this key is denied";
    case kErrorCantWrite:
        return "Can't Write Key";
    case kErrorNotEnoughMemory:
    case kErrorOutOfMemory:
        return "Out of memory";
    case kErrorInvalidParameter:
        return "Invalid Parameter";
    case kErrorMoreData:
        return "There is more data than the buffer has been allocated to hold.";
    // After the colon, -7 follows two blanks and an unlisted positive code three.
    default:
        // The number is written with a place for its sign: a blank before zero and positives.
        return "Undefined Error Code:  " + std::string(lCode < 0 ? "" : " ") +
               std::to_string(lCode);
    }
}

} // namespace Reg
