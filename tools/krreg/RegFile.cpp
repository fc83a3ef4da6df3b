#include "RegFile.h"

#include <cstdio>
#include <cstring>

using namespace platform;

namespace krreg
{
namespace
{

std::u16string ascii(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

std::u16string quoted(const std::u16string &text)
{
    std::u16string out = u"\"";
    for (char16_t c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

std::u16string hexBytes(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        out += {digits[c >> 4], digits[c & 15]};
        if (i + 1 < bytes.size())
            out += ',';
    }
    return ascii(out);
}

} // namespace

std::u16string toUtf16(const std::string &bytes)
{
    std::u16string out;
    for (std::size_t i = 0; i < bytes.size();) {
        auto c = static_cast<unsigned char>(bytes[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t code = extra ? c & (0x3F >> extra) : c;
        bool valid = c < 0x80 || (c >= 0xC2 && c < 0xF5 && i + extra < bytes.size());
        for (int k = 1; valid && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            extra = 0;
            code = c;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code);
        }
        i += 1 + extra;
    }
    return out;
}

std::u16string exportLine(const Value &value)
{
    std::u16string name = value.name.empty() ? u"@" : quoted(toUtf16(value.name));
    if (value.type == 1) {
        std::string text = value.data;
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        bool plain = text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
        if (plain)
            return name + u"=" + quoted(toUtf16(text));
        // A text with line breaks in it: as regedit writes it, UTF-16 bytes in hex.
        std::u16string wide = toUtf16(text) + u'\0';
        std::string bytes;
        for (char16_t c : wide)
            bytes += {char(c & 0xFF), char(c >> 8)};
        return name + u"=hex(1):" + hexBytes(bytes);
    }
    if (value.type == 4 && value.data.size() == 4) {
        char text[16];
        std::uint32_t number = 0;
        std::memcpy(&number, value.data.data(), 4);
        std::snprintf(text, sizeof text, "%08x", number);
        return name + u"=dword:" + ascii(text);
    }
    return name + u"=hex(" + ascii(std::to_string(value.type)) + u"):" + hexBytes(value.data);
}

RegStatus exportTree(const Key &key, std::u16string &out)
{
    OpenedKey opened(key, kKeyRead);
    if (opened.status())
        return opened.status();
    out += u"[" + toUtf16(key.full()) + u"]\r\n";
    for (const Value &value : opened.values())
        out += exportLine(value) + u"\r\n";
    out += u"\r\n";
    for (const std::string &sub : opened.subKeys())
        if (RegStatus status = exportTree(key.sub(sub), out))
            return status;
    return 0;
}

std::string regFileBytes(const std::u16string &body)
{
    std::string bytes;
    bytes.reserve(body.size() * 2);
    for (char16_t c : body)
        bytes += {char(c & 0xFF), char(c >> 8)};
    return bytes;
}

} // namespace krreg
