#pragma once
// Texts between the hand-over's UTF-8 and Windows' UTF-16, and the system's error texts.
#include "platform/win32.h"

#include <string>

namespace winebridge
{

// Every character, NULs within the text included.
std::string toUtf8(const std::wstring &text);
// Strict: a text that is not UTF-8 is refused rather than written with replacement characters.
bool fromUtf8(const std::string &text, std::wstring &out);
// The system's text for an error code, with the code.
std::string errorText(DWORD code);

} // namespace winebridge
