// The registry functions of advapi32, called straight through. Handles cross the interface as the
// 32-bit values that a 32-bit process holds; the predefined roots sign-extend as Windows defines
// them, so the same code also works in a 64-bit build.
#include "registry.h"
#include "storefile.h"
#include "win32.h"

namespace platform
{
namespace
{

// The step through a signed 32-bit value does the sign extension: in a 64-bit build 0x80000002
// becomes 0xFFFFFFFF80000002, the value Windows gives that root, where a plain widening would
// leave the upper half zero. In a 32-bit build the bits stay as they are.
HKEY toHkey(RegKey key)
{
    return reinterpret_cast<HKEY>(
        static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<std::int32_t>(key))));
}

// Keeps the low 32 bits; toHkey rebuilds the upper half from bit 31 when the handle comes back.
RegKey fromHkey(HKEY key)
{
    return static_cast<RegKey>(reinterpret_cast<ULONG_PTR>(key));
}

// DWORD is unsigned long, a type distinct from std::uint32_t though equally wide on Windows, so
// the pointer needs a cast. Null stays null, which lets callers leave out optional arguments.
DWORD *dw(std::uint32_t *p)
{
    return reinterpret_cast<DWORD *>(p);
}

} // namespace

RegStatus RegOpenKeyExA(RegKey hKey, const char *lpSubKey, std::uint32_t ulOptions,
                        std::uint32_t samDesired, RegKey *phkResult)
{
    HKEY opened = nullptr;
    // The leading :: picks the system's function; without it the name would find this wrapper. The
    // handle lands in a local because an HKEY is wider than 32 bits in a 64-bit build, and
    // *phkResult is left untouched on failure.
    LONG status = ::RegOpenKeyExA(toHkey(hKey), lpSubKey, ulOptions, samDesired, &opened);
    if (status == ERROR_SUCCESS && phkResult)
        *phkResult = fromHkey(opened);
    return status;
}

RegStatus RegQueryValueExA(RegKey hKey, const char *lpValueName, std::uint32_t *lpReserved,
                           std::uint32_t *lpType, unsigned char *lpData, std::uint32_t *lpcbData)
{
    return ::RegQueryValueExA(toHkey(hKey), lpValueName, dw(lpReserved), dw(lpType), lpData,
                              dw(lpcbData));
}

RegStatus RegSetValueExA(RegKey hKey, const char *lpValueName, std::uint32_t Reserved,
                         std::uint32_t dwType, const unsigned char *lpData, std::uint32_t cbData)
{
    return ::RegSetValueExA(toHkey(hKey), lpValueName, Reserved, dwType, lpData, cbData);
}

RegStatus RegCreateKeyA(RegKey hKey, const char *lpSubKey, RegKey *phkResult)
{
    HKEY created = nullptr;
    LONG status = ::RegCreateKeyA(toHkey(hKey), lpSubKey, &created);
    if (status == ERROR_SUCCESS && phkResult)
        *phkResult = fromHkey(created);
    return status;
}

RegStatus RegDeleteKeyA(RegKey hKey, const char *lpSubKey)
{
    return ::RegDeleteKeyA(toHkey(hKey), lpSubKey);
}

RegStatus RegCloseKey(RegKey hKey)
{
    return ::RegCloseKey(toHkey(hKey));
}

RegStatus RegEnumKeyExA(RegKey hKey, std::uint32_t dwIndex, char *lpName, std::uint32_t *lpcchName)
{
    return ::RegEnumKeyExA(toHkey(hKey), dwIndex, lpName, dw(lpcchName), nullptr, nullptr, nullptr,
                           nullptr);
}

RegStatus RegEnumValueA(RegKey hKey, std::uint32_t dwIndex, char *lpValueName,
                        std::uint32_t *lpcchValueName, std::uint32_t *lpType, unsigned char *lpData,
                        std::uint32_t *lpcbData)
{
    return ::RegEnumValueA(toHkey(hKey), dwIndex, lpValueName, dw(lpcchValueName), nullptr,
                           dw(lpType), lpData, dw(lpcbData));
}

RegStatus RegDeleteValueA(RegKey hKey, const char *lpValueName)
{
    return ::RegDeleteValueA(toHkey(hKey), lpValueName);
}

RegStatus RegDeleteTreeA(RegKey hKey, const char *lpSubKey)
{
    return ::RegDeleteTreeA(toHkey(hKey), lpSubKey);
}

// Stops at the first failure without undoing anything: if the second of three values fails, the
// first stays written, the third is not tried, and the second's status is returned once the key is
// closed.
RegStatus RegSetValues(RegKey hKey, const char *lpSubKey, const RegValues &values)
{
    // Zero marks that no key was opened, since RegCreateKeyA stores a handle only on success.
    RegKey key = 0;
    RegStatus status = RegCreateKeyA(hKey, lpSubKey, &key);
    for (std::size_t i = 0; status == ERROR_SUCCESS && i < values.size(); ++i)
        status = RegSetValueExA(key, values[i].name.c_str(), 0, values[i].type,
                                reinterpret_cast<const unsigned char *>(values[i].data.data()),
                                static_cast<std::uint32_t>(values[i].data.size()));
    if (key) {
        const RegStatus closed = RegCloseKey(key);
        // An earlier failure takes precedence over the result of closing.
        if (status == ERROR_SUCCESS)
            status = closed;
    }
    return status;
}

// The system registry is the store: no file of its own, nothing to set aside.
std::string storeFilePath()
{
    return {};
}

RegistryView registryView()
{
    BOOL wow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &wow64))
        return RegistryView::Windows; // the view cannot be told: the key as this program names it
    // True for a 32-bit process on 64-bit Windows, where parts of the registry are redirected to a
    // separate view.
    return wow64 ? RegistryView::Wow64 : RegistryView::Windows;
}

std::optional<StoreSetAside> takeStoreSetAside()
{
    return std::nullopt;
}

void holdStoreCheckUntilFinished() {}

bool finishStoreCheck()
{
    return false; // the system registry checks itself
}

} // namespace platform
