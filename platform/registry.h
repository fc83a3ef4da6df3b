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
using RegStatus = std::int32_t;

// Predefined root handles.
constexpr RegKey kHkeyClassesRoot = 0x80000000u;
constexpr RegKey kHkeyCurrentUser = 0x80000001u;
constexpr RegKey kHkeyLocalMachine = 0x80000002u;
constexpr RegKey kHkeyUsers = 0x80000003u;
constexpr RegKey kHkeyPerformanceData = 0x80000004u;
constexpr RegKey kHkeyCurrentConfig = 0x80000005u;
constexpr RegKey kHkeyDynData = 0x80000006u;

// Access masks and value types.
constexpr std::uint32_t kKeyRead = 0x20019;
constexpr std::uint32_t kKeyWrite = 0x20006;
constexpr std::uint32_t kKeyAllAccess = 0xF003F;
constexpr std::uint32_t kRegSz = 1;

// Win32 status codes that the store reports.
constexpr RegStatus kErrorSuccess = 0;
constexpr RegStatus kErrorFileNotFound = 2;
constexpr RegStatus kErrorTooManyOpenFiles = 4;
constexpr RegStatus kErrorAccessDenied = 5;
constexpr RegStatus kErrorInvalidHandle = 6;
constexpr RegStatus kErrorNotEnoughMemory = 8;
constexpr RegStatus kErrorOutOfMemory = 14;
constexpr RegStatus kErrorInvalidParameter = 87;
constexpr RegStatus kErrorDiskFull = 112;
constexpr RegStatus kErrorBusy = 170;
constexpr RegStatus kErrorMoreData = 234;
constexpr RegStatus kErrorNoMoreItems = 259;
constexpr RegStatus kErrorBadDb = 1009;
constexpr RegStatus kErrorBadKey = 1010;
constexpr RegStatus kErrorCantOpen = 1011;
constexpr RegStatus kErrorCantRead = 1012;
constexpr RegStatus kErrorCantWrite = 1013;
constexpr RegStatus kErrorRegistryCorrupt = 1015;
constexpr RegStatus kErrorIoFailed = 1016;
constexpr RegStatus kErrorKeyDeleted = 1018;

RegStatus RegOpenKeyExA(RegKey hKey, const char *lpSubKey, std::uint32_t ulOptions,
                        std::uint32_t samDesired, RegKey *phkResult);
RegStatus RegQueryValueExA(RegKey hKey, const char *lpValueName, std::uint32_t *lpReserved,
                           std::uint32_t *lpType, unsigned char *lpData, std::uint32_t *lpcbData);
RegStatus RegSetValueExA(RegKey hKey, const char *lpValueName, std::uint32_t Reserved,
                         std::uint32_t dwType, const unsigned char *lpData, std::uint32_t cbData);
RegStatus RegCreateKeyA(RegKey hKey, const char *lpSubKey, RegKey *phkResult);
RegStatus RegDeleteKeyA(RegKey hKey, const char *lpSubKey);
RegStatus RegCloseKey(RegKey hKey);

// Text values (REG_SZ, each name with its text) for RegSetTextValues.
using RegTexts = std::vector<std::pair<std::string, std::string>>;

// Creates root\subKey with any missing key above it, and sets the texts in it as RegSetValueExA
// sets them. On the SQLite store this is one transaction: all of it happens, or nothing. The
// Windows registry has no such transaction: there the key is created and the values set one by
// one, stopping at the first failure.
RegStatus RegSetTextValues(RegKey hKey, const char *lpSubKey, const RegTexts &texts);

// Used by the store tool only: listing a key, removing one value, and removing a key with all
// its sub-keys and values (with no sub-key named, the key's sub-keys and values, not the key).
RegStatus RegEnumKeyExA(RegKey hKey, std::uint32_t dwIndex, char *lpName, std::uint32_t *lpcchName);
RegStatus RegEnumValueA(RegKey hKey, std::uint32_t dwIndex, char *lpValueName,
                        std::uint32_t *lpcchValueName, std::uint32_t *lpType, unsigned char *lpData,
                        std::uint32_t *lpcbData);
RegStatus RegDeleteValueA(RegKey hKey, const char *lpValueName);
RegStatus RegDeleteTreeA(RegKey hKey, const char *lpSubKey);

} // namespace platform
