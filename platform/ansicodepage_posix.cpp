// The ANSI code page as Wine chooses it for the locale, and text decoded from it with iconv.
#include "ansicodepage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

namespace platform
{
namespace
{

// The language of a locale name such as "ru_RU.UTF-8" or "sr_RS@latin", with its country.
struct Language {
    std::string code, country;
};

Language localeLanguage()
{
    const char *name = nullptr;
    // A variable that is set but empty counts as unset: with LC_ALL="" and LC_CTYPE unset, LANG
    // decides.
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *value = std::getenv(variable); value && *value) {
            name = value;
            break;
        }
    std::string text = name ? name : "";
    std::string code = text.substr(0, text.find_first_of("_.@"));
    std::string country;
    // In "sr_RS@latin" the underscore is at 2 and the "@" at 5, so 5 - 2 - 1 = 2 characters are
    // taken, "RS". With neither "." nor "@" the length comes out huge and substr stops at the end
    // of the text.
    if (std::size_t underscore = text.find('_'); underscore != std::string::npos)
        country =
            text.substr(underscore + 1, text.find_first_of(".@", underscore) - underscore - 1);
    return {code, country};
}

} // namespace

unsigned ansiCodePage()
{
    static const struct {
        unsigned codePage;
        const char *languages; // each between blanks
    } table[] = {
        {874, " th "},
        {932, " ja "},
        {949, " ko "},
        {1250, " cs hu pl ro hr sk sl sq bs hsb dsb "},
        {1251, " ru uk be bg mk sr kk ky tt mn ba sah tg "},
        {1253, " el "},
        {1254, " tr az uz "},
        {1255, " he yi "},
        {1256, " ar fa ur ps sd ug ckb "},
        {1257, " et lv lt "},
        {1258, " vi "},
    };
    const Language language = localeLanguage();
    if (language.code == "zh") // traditional characters where they are written
        return language.country == "TW" || language.country == "HK" || language.country == "MO"
                   ? 950
                   : 936;
    // The blanks make the search match whole codes: "C" becomes " C ", which no entry holds, and
    // so ends at 1252.
    const std::string word = " " + language.code + " ";
    for (const auto &entry : table)
        if (!language.code.empty() && std::strstr(entry.languages, word.c_str()))
            return entry.codePage;
    return 1252;
}

AnsiText decodeAnsi(const std::string &bytes)
{
    AnsiText result;
    result.codePage = ansiCodePage();
    const std::string from = "CP" + std::to_string(result.codePage);
    iconv_t converter = iconv_open("UTF-16LE", from.c_str());
    // Without a converter for the code page, byte 0 is reported as bad even when the input is
    // empty, which tells this failure from an empty text.
    if (converter == iconv_t(-1)) {
        result.badByte = 0;
        return result;
    }
    std::string out(bytes.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(bytes.data());
    std::size_t inLeft = bytes.size();
    char *to = out.data();
    std::size_t outLeft = out.size();
    // On failure iconv leaves `in` at the start of the sequence it could not convert, be it
    // invalid or cut short by the end of the input, so its distance from the start is the offset
    // wanted.
    if (iconv(converter, &in, &inLeft, &to, &outLeft) == std::size_t(-1)) {
        result.badByte = std::size_t(in - bytes.data());
    } else {
        // Two bytes make one UTF-16 unit, low byte first whatever the host's own order: 0x16 0x04
        // becomes 0x0416.
        const std::size_t length = (out.size() - outLeft) / 2;
        result.text.resize(length);
        for (std::size_t i = 0; i < length; ++i)
            result.text[i] = char16_t(static_cast<unsigned char>(out[2 * i]) |
                                      static_cast<unsigned char>(out[2 * i + 1]) << 8);
    }
    iconv_close(converter);
    return result;
}

} // namespace platform
