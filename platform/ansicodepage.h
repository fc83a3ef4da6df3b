#pragma once
// Text in the player's ANSI code page: the code page that the player's Windows programs, and
// Wine's, write single-byte text in ("REGEDIT4" registry files, for one).
//
// On Windows that is the system's own (GetACP). Under Wine it is the Windows code page of the
// locale's language, whatever the locale's own character set: Wine 8 reads and writes 1252 for
// en_US.UTF-8 and C.UTF-8, 1251 for ru_RU.UTF-8 as for ru_RU.KOI8-R, 932 for ja_JP.UTF-8. The
// language is taken from LC_ALL, else LC_CTYPE, else LANG, as Wine takes it; 1252 when none says.
#include <cstddef>
#include <string>

namespace platform
{

struct AnsiText {
    unsigned codePage = 0;
    std::u16string text;
    // Where the first byte lies that is no character of the code page (text is then empty);
    // npos when all of them are.
    std::size_t badByte = std::string::npos;
};

AnsiText decodeAnsi(const std::string &bytes);

// The player's ANSI code page.
unsigned ansiCodePage();

} // namespace platform
