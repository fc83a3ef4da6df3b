// krreg: the settings store from the command line, in the manner of Windows' reg command, over
// the same store as the launcher and the game client.
//
//   krreg query  KEY [/v NAME]
//   krreg add    KEY [/v NAME /d DATA] [/f]
//   krreg delete KEY [/v NAME] [/f]
//   krreg export KEY FILE [/y]
//
// Exit codes: 0 done, 1 the operation failed or was cancelled, 2 bad arguments (nothing changed).
#include "platform/registry.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace
{

constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

const char *const kUsage = R"(Usage:
  krreg query  KEY [/v NAME]
  krreg add    KEY [/v NAME /d DATA] [/f]
  krreg delete KEY [/v NAME] [/f]
  krreg export KEY FILE [/y]

KEY is ROOT\SubKey, ROOT one of HKLM, HKCU, HKCR, HKU, HKCC or their full names
(HKEY_LOCAL_MACHINE, ...). Values are texts (REG_SZ).
  /v NAME   the value NAME of the key        /d DATA   the text to store
  /f        overwrite or delete without asking
  /y        overwrite FILE without asking
)";

struct Key {
    RegKey root = 0;
    std::string rootName;
    std::string path; // below the root
    std::string full() const { return path.empty() ? rootName : rootName + '\\' + path; }
};

bool equalsNoCase(const std::string &a, const char *b)
{
    if (a.size() != std::strlen(b))
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<Key> parseKey(const std::string &text)
{
    static const struct {
        const char *shortName, *name;
        RegKey root;
    } roots[] = {
        {"HKLM", "HKEY_LOCAL_MACHINE", kHkeyLocalMachine},
        {"HKCU", "HKEY_CURRENT_USER", kHkeyCurrentUser},
        {"HKCR", "HKEY_CLASSES_ROOT", kHkeyClassesRoot},
        {"HKU", "HKEY_USERS", kHkeyUsers},
        {"HKCC", "HKEY_CURRENT_CONFIG", kHkeyCurrentConfig},
    };
    std::string rootText = text.substr(0, text.find('\\'));
    std::string path = rootText.size() < text.size() ? text.substr(rootText.size() + 1) : "";
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    if (path.find("\\\\") != std::string::npos || (!path.empty() && path.front() == '\\'))
        return std::nullopt;
    for (const auto &root : roots)
        if (equalsNoCase(rootText, root.shortName) || equalsNoCase(rootText, root.name))
            return Key{root.root, root.name, path};
    return std::nullopt;
}

struct Value {
    std::string name;
    std::uint32_t type = 0;
    std::string data;
};

class OpenedKey
{
public:
    OpenedKey(const Key &key, std::uint32_t access)
    {
        status_ = RegOpenKeyExA(key.root, key.path.c_str(), 0, access, &handle_);
    }
    ~OpenedKey()
    {
        if (status_ == 0)
            RegCloseKey(handle_);
    }
    OpenedKey(const OpenedKey &) = delete;
    OpenedKey &operator=(const OpenedKey &) = delete;
    RegStatus status() const { return status_; }
    RegKey handle() const { return handle_; }

    std::vector<Value> values() const
    {
        std::vector<Value> result;
        std::vector<unsigned char> data(1 << 20);
        for (std::uint32_t i = 0;; ++i) {
            char name[16384];
            std::uint32_t nameLength = sizeof name, size = std::uint32_t(data.size()), type = 0;
            if (RegEnumValueA(handle_, i, name, &nameLength, &type, data.data(), &size) != 0)
                break;
            result.push_back({std::string(name, nameLength), type,
                              std::string(reinterpret_cast<char *>(data.data()), size)});
        }
        return result;
    }
    std::vector<std::string> subKeys() const
    {
        std::vector<std::string> result;
        for (std::uint32_t i = 0;; ++i) {
            char name[256];
            std::uint32_t length = sizeof name;
            if (RegEnumKeyExA(handle_, i, name, &length) != 0)
                break;
            result.emplace_back(name, length);
        }
        return result;
    }

private:
    RegKey handle_ = 0;
    RegStatus status_ = 0;
};

std::optional<Value> findValue(const OpenedKey &key, const std::string &name)
{
    for (Value &value : key.values())
        if (equalsNoCase(value.name, name.c_str()))
            return value;
    return std::nullopt;
}

int fail(const std::string &message)
{
    std::cerr << "ERROR: " << message << '\n';
    return kFailed;
}

int badArguments(const std::string &message)
{
    std::cerr << "ERROR: " << message << "\n\n" << kUsage;
    return kBadArguments;
}

int notFound()
{
    return fail("The system was unable to find the specified registry key or value.");
}

std::string statusText(RegStatus status)
{
    switch (status) {
    case kErrorAccessDenied:
        return "Access is denied.";
    case kErrorBadDb:
        return "The settings store is damaged or is not a settings store.";
    case kErrorFileNotFound:
        return "The system was unable to find the specified registry key or value.";
    default:
        return "The store reported status " + std::to_string(status) + ".";
    }
}

bool confirm(const std::string &question)
{
    std::cout << question << " (Yes/No)? " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return equalsNoCase(answer, "y") || equalsNoCase(answer, "yes");
}

const char *typeName(std::uint32_t type)
{
    switch (type) {
    case 1:
        return "REG_SZ";
    case 2:
        return "REG_EXPAND_SZ";
    case 3:
        return "REG_BINARY";
    case 4:
        return "REG_DWORD";
    case 7:
        return "REG_MULTI_SZ";
    default:
        return "REG_NONE";
    }
}

void printValue(const Value &value)
{
    std::string data = value.data;
    if (value.type == 1 || value.type == 2) {
        if (auto nul = data.find('\0'); nul != std::string::npos)
            data.resize(nul);
    } else {
        static const char digits[] = "0123456789ABCDEF";
        std::string hex;
        for (unsigned char c : value.data)
            hex += {digits[c >> 4], digits[c & 15]};
        data = hex;
    }
    std::cout << "    " << (value.name.empty() ? "(Default)" : value.name) << "    "
              << typeName(value.type) << "    " << data << '\n';
}

int query(const Key &key, const std::optional<std::string> &valueName)
{
    OpenedKey opened(key, kKeyRead);
    if (opened.status() == kErrorFileNotFound)
        return notFound();
    if (opened.status())
        return fail(statusText(opened.status()));
    std::cout << '\n' << key.full() << '\n';
    if (valueName) {
        auto value = findValue(opened, *valueName);
        if (!value)
            return notFound();
        printValue(*value);
        return 0;
    }
    for (const Value &value : opened.values())
        printValue(value);
    for (const std::string &sub : opened.subKeys())
        std::cout << '\n' << key.full() << '\\' << sub;
    std::cout << '\n';
    return 0;
}

int add(const Key &key, const std::optional<std::string> &valueName,
        const std::optional<std::string> &data, bool force)
{
    if (valueName) {
        OpenedKey existing(key, kKeyRead);
        if (existing.status() == 0 && findValue(existing, *valueName) && !force &&
            !confirm("Value " + *valueName + " exists, overwrite"))
            return fail("The operation was cancelled.");
    }
    RegKey created = 0;
    if (RegStatus status = RegCreateKeyA(key.root, key.path.c_str(), &created))
        return fail(statusText(status));
    RegStatus status = 0;
    if (valueName) {
        const std::string text = data.value_or("");
        status = RegSetValueExA(created, valueName->c_str(), 0, kRegSz,
                                reinterpret_cast<const unsigned char *>(text.data()),
                                std::uint32_t(text.size()));
    }
    RegCloseKey(created);
    if (status)
        return fail(statusText(status));
    std::cout << "The operation completed successfully.\n";
    return 0;
}

RegStatus deleteTree(const Key &key)
{
    {
        OpenedKey opened(key, kKeyRead);
        if (opened.status())
            return opened.status();
        for (const std::string &sub : opened.subKeys())
            if (RegStatus status = deleteTree({key.root, key.rootName, key.path + '\\' + sub}))
                return status;
    }
    return RegDeleteKeyA(key.root, key.path.c_str());
}

int remove(const Key &key, const std::optional<std::string> &valueName, bool force)
{
    if (!valueName && key.path.empty())
        return fail("A root key cannot be deleted.");
    OpenedKey opened(key, kKeyRead | kKeyWrite);
    if (opened.status() == kErrorFileNotFound)
        return notFound();
    if (opened.status())
        return fail(statusText(opened.status()));
    if (valueName && !findValue(opened, *valueName))
        return notFound();
    const std::string question = valueName ? "Delete the registry value " + *valueName
                                           : "Permanently delete the registry key " + key.full();
    if (!force && !confirm(question))
        return fail("The operation was cancelled.");
    RegStatus status =
        valueName ? RegDeleteValueA(opened.handle(), valueName->c_str()) : deleteTree(key);
    if (status)
        return fail(statusText(status));
    std::cout << "The operation completed successfully.\n";
    return 0;
}

// Stored texts are bytes; they are read as UTF-8 where they are valid UTF-8, else as Latin-1.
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
        if (RegStatus status = exportTree({key.root, key.rootName, key.path + '\\' + sub}, out))
            return status;
    return 0;
}

int exportKey(const Key &key, const std::string &file, bool overwrite)
{
    if (!overwrite && std::ifstream(file).good())
        return fail("The file " + file + " exists already; add /y to overwrite it.");
    std::u16string text = u"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n";
    if (RegStatus status = exportTree(key, text))
        return status == kErrorFileNotFound ? notFound() : fail(statusText(status));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (char16_t c : text)
        out.put(char(c & 0xFF)).put(char(c >> 8));
    if (!out.flush())
        return fail("Cannot write " + file + ": " + std::strerror(errno));
    std::cout << "The operation completed successfully.\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "/?" || args[0] == "-h" || args[0] == "--help") {
        std::cout << kUsage;
        return args.empty() ? kBadArguments : 0;
    }
    const std::string operation = args[0];
    if (args.size() < 2)
        return badArguments("Invalid syntax: a key is missing.");
    std::optional<Key> key = parseKey(args[1]);
    if (!key)
        return badArguments("Invalid key name: " + args[1]);

    std::optional<std::string> valueName, data, file;
    bool force = false, overwrite = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        std::string option = args[i];
        for (char &c : option)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        bool hasNext = i + 1 < args.size();
        if ((option == "/v" || option == "-v") && hasNext && !valueName)
            valueName = args[++i];
        else if ((option == "/d" || option == "-d") && hasNext && !data)
            data = args[++i];
        else if (option == "/f" || option == "-f")
            force = true;
        else if (option == "/y" || option == "-y")
            overwrite = true;
        else if (operation == "export" && !file && !(option.size() == 2 && option[0] == '/'))
            file = args[i]; // a file name may well start with "/", but "/x" is an option
        else
            return badArguments("Invalid syntax: " + args[i]);
    }

    if (operation == "query" && !data && !force && !overwrite)
        return query(*key, valueName);
    if (operation == "add" && !overwrite && (!data || valueName))
        return add(*key, valueName, data, force);
    if (operation == "delete" && !data && !overwrite)
        return remove(*key, valueName, force);
    if (operation == "export" && file && !valueName && !data && !force)
        return exportKey(*key, *file, overwrite);
    return badArguments("Invalid syntax for " + operation + ".");
}
