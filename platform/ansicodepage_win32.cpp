// The system's ANSI code page, and text decoded from it.
#include "ansicodepage.h"
#include "win32.h"

namespace platform
{
namespace
{

bool decodes(const char *bytes, int size, std::u16string *out)
{
    int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, size, wide.data(), length);
    out->append(wide.begin(), wide.end());
    return true;
}

} // namespace

unsigned ansiCodePage()
{
    return GetACP();
}

AnsiText decodeAnsi(const std::string &bytes)
{
    AnsiText result;
    result.codePage = GetACP();
    if (bytes.empty() || decodes(bytes.data(), int(bytes.size()), &result.text))
        return result;
    // Character by character, to find the first that is not one.
    result.text.clear();
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t size = IsDBCSLeadByte(static_cast<BYTE>(bytes[i])) ? 2 : 1;
        if (i + size > bytes.size() || !decodes(bytes.data() + i, int(size), &result.text)) {
            result.badByte = i;
            result.text.clear();
            return result;
        }
        i += size;
    }
    return result;
}

} // namespace platform
