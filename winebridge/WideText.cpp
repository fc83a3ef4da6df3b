/*
 * Converts in two passes, the first asking for the length and the second filling a string of
 * exactly that size. Lengths are passed explicitly, so no terminator is counted.
 */
#include "WideText.h"

namespace winebridge
{

std::string toUtf8(const std::wstring &text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

bool fromUtf8(const std::string &text, std::wstring &out)
{
    out.clear();
    // MultiByteToWideChar fails on a length of 0, which would make an empty text look invalid.
    if (text.empty())
        return true;
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()),
                                   nullptr, 0);
    if (size <= 0)
        return false;
    out.resize(size);
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(),
                        size);
    return true;
}

std::string errorText(DWORD code)
{
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // The pointer stays null when the system has no text for the code; the result is then only the
    // number, as in " (error 5)".
    std::wstring result = text ? text : L"";
    LocalFree(text);
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r'))
        result.pop_back();
    return toUtf8(result) + " (error " + std::to_string(code) + ")";
}

} // namespace winebridge
