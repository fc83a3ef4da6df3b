#pragma once
// The system settings store as the launcher reaches it: the registry functions of a 32-bit
// Windows process, with Win32's argument order and status codes. On Windows they call advapi32
// straight through; elsewhere they work on a private SQLite database (registry_sqlite.cpp over
// registry_sqlite_store.cpp).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform
{

using RegKey = std::uint32_t; // a key handle as a 32-bit process holds it

// What a registry function gives: a Win32 status code (0 for success) and, where the store refused
// the call for a file of its own, that file and why, so that whoever words the failure has them at
// hand. It converts to and from the bare code, which is what Win32 returns and callers compare.
class RegStatus
{
public:
    RegStatus(std::int32_t code = 0) : code_(code) {}
    RegStatus(std::int32_t code, std::string file, const char *reason = "")
        : code_(code), file_(std::move(file)), reason_(reason ? reason : "")
    {
    }
    operator std::int32_t() const { return code_; }
    std::int32_t code() const { return code_; }
    // The file or folder at fault (the store, its folder or its lock file), or empty where the
    // code says it all.
    const std::string &file() const { return file_; }
    // Why the store refused it, one of storefile.h's reasons ("writable by others", ...), or "".
    const char *reason() const { return reason_; }
    // Whether the file or the reason is known.
    bool explained() const { return !file_.empty() || *reason_; }

private:
    std::int32_t code_ = 0;
    std::string file_;
    const char *reason_ = "";
};

// Predefined root handles.
constexpr RegKey kHkeyClassesRoot = 0x80000000u;
constexpr RegKey kHkeyCurrentUser = 0x80000001u;
constexpr RegKey kHkeyLocalMachine = 0x80000002u;
constexpr RegKey kHkeyUsers = 0x80000003u;
constexpr RegKey kHkeyPerformanceData = 0x80000004u;
constexpr RegKey kHkeyCurrentConfig = 0x80000005u;
constexpr RegKey kHkeyDynData = 0x80000006u;

// Access masks.
constexpr std::uint32_t kKeyRead = 0x20019;
constexpr std::uint32_t kKeyWrite = 0x20006;
constexpr std::uint32_t kKeyAllAccess = 0xF003F;
// Value types: the store keeps each value's type and data as they were set.
constexpr std::uint32_t kRegNone = 0;
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;
constexpr std::uint32_t kRegQword = 11;

// Win32 status codes that the store reports.
constexpr std::int32_t kErrorSuccess = 0;
constexpr std::int32_t kErrorFileNotFound = 2;
constexpr std::int32_t kErrorTooManyOpenFiles = 4;
constexpr std::int32_t kErrorAccessDenied = 5;
constexpr std::int32_t kErrorInvalidHandle = 6;
constexpr std::int32_t kErrorNotEnoughMemory = 8;
constexpr std::int32_t kErrorOutOfMemory = 14;
constexpr std::int32_t kErrorInvalidParameter = 87;
constexpr std::int32_t kErrorDiskFull = 112;
constexpr std::int32_t kErrorBusy = 170;
constexpr std::int32_t kErrorMoreData = 234;
constexpr std::int32_t kErrorNoMoreItems = 259;
constexpr std::int32_t kErrorBadDb = 1009;
constexpr std::int32_t kErrorBadKey = 1010;
constexpr std::int32_t kErrorCantOpen = 1011;
constexpr std::int32_t kErrorCantRead = 1012;
constexpr std::int32_t kErrorCantWrite = 1013;
constexpr std::int32_t kErrorRegistryCorrupt = 1015;
constexpr std::int32_t kErrorIoFailed = 1016;
constexpr std::int32_t kErrorKeyDeleted = 1018;

[[nodiscard]] RegStatus RegOpenKeyExA(RegKey hKey, const char *lpSubKey, std::uint32_t ulOptions,
                                      std::uint32_t samDesired, RegKey *phkResult);
[[nodiscard]] RegStatus RegQueryValueExA(RegKey hKey, const char *lpValueName,
                                         std::uint32_t *lpReserved, std::uint32_t *lpType,
                                         unsigned char *lpData, std::uint32_t *lpcbData);
[[nodiscard]] RegStatus RegSetValueExA(RegKey hKey, const char *lpValueName, std::uint32_t Reserved,
                                       std::uint32_t dwType, const unsigned char *lpData,
                                       std::uint32_t cbData);
[[nodiscard]] RegStatus RegCreateKeyA(RegKey hKey, const char *lpSubKey, RegKey *phkResult);
[[nodiscard]] RegStatus RegDeleteKeyA(RegKey hKey, const char *lpSubKey);
// Fails for a handle that is not open (6), and on Windows for what the system reports; after a
// write that failure is worth telling, as the write may not have reached the store.
[[nodiscard]] RegStatus RegCloseKey(RegKey hKey);
// Closes a key that was only read: whatever the close reports, the values read are what they were,
// and the caller has released the key, so there is nothing left to tell.
inline void CloseReadKey(RegKey hKey)
{
    (void)RegCloseKey(hKey);
}

// A value as RegSetValueExA sets it: its name, its type and its data, byte for byte.
struct RegValue {
    std::string name;
    std::uint32_t type = kRegSz;
    std::string data;
};
using RegValues = std::vector<RegValue>;

// Creates root\subKey with any missing key above it, and sets the values in it as RegSetValueExA
// sets them. On the SQLite store this is one transaction: all of it happens, or nothing. The
// Windows registry has no such transaction: there the key is created and the values set one by
// one, stopping at the first failure.
[[nodiscard]] RegStatus RegSetValues(RegKey hKey, const char *lpSubKey, const RegValues &values);

// Text values (REG_SZ, each name with its text), set as RegSetValues sets them.
using RegTexts = std::vector<std::pair<std::string, std::string>>;
[[nodiscard]] inline RegStatus RegSetTextValues(RegKey hKey, const char *lpSubKey,
                                                const RegTexts &texts)
{
    RegValues values;
    values.reserve(texts.size());
    for (const auto &[name, text] : texts)
        values.push_back({name, kRegSz, text});
    return RegSetValues(hKey, lpSubKey, values);
}

// Listing a key (the store tool, and Reg's read of a whole key), removing one value, and removing
// a key with all its sub-keys and values (with no sub-key named, the key's sub-keys and values,
// not the key): used by the store tool.
[[nodiscard]] RegStatus RegEnumKeyExA(RegKey hKey, std::uint32_t dwIndex, char *lpName,
                                      std::uint32_t *lpcchName);
[[nodiscard]] RegStatus RegEnumValueA(RegKey hKey, std::uint32_t dwIndex, char *lpValueName,
                                      std::uint32_t *lpcchValueName, std::uint32_t *lpType,
                                      unsigned char *lpData, std::uint32_t *lpcbData);
[[nodiscard]] RegStatus RegDeleteValueA(RegKey hKey, const char *lpValueName);
[[nodiscard]] RegStatus RegDeleteTreeA(RegKey hKey, const char *lpSubKey);

} // namespace platform
