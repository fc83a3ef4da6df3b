/*
 * Turns a security descriptor text into the attributes of a newly created file and returns its
 * handle, which the caller closes.
 */
#include "HandBackFile.h"

#include <sddl.h>

namespace winebridge
{

HANDLE createOwnerOnlyFile(const std::wstring &path)
{
    using Convert = BOOL(WINAPI *)(LPCWSTR, DWORD, PSECURITY_DESCRIPTOR *, PULONG);
    const auto convert = laterFunction<Convert>(
        L"advapi32.dll", "ConvertStringSecurityDescriptorToSecurityDescriptorW");
    PSECURITY_DESCRIPTOR ownerOnly = nullptr;
    if (!convert || !convert(L"O:SYD:P(A;;FRFW;;;SY)", SDDL_REVISION_1, &ownerOnly, nullptr))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES security{sizeof security, ownerOnly, FALSE};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Kept because LocalFree may change the thread's last error, and the caller reports why
    // CreateFileW failed.
    DWORD error = GetLastError();
    LocalFree(ownerOnly);
    SetLastError(error);
    return file;
}

} // namespace winebridge
