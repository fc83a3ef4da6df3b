/*
 * Turns the tool's command line into an Arguments value, or into a message on standard error and
 * an empty result. The operation is read first, since import takes a file where the others take a
 * key; then parseKey splits the key, the options are gathered in any order, and a last check
 * decides whether they suit the operation. Neither the store nor a file is opened here, so a bad
 * command can be turned down before anything changes.
 */
#include "Arguments.h"

#include <cctype>
#include <iostream>

using namespace platform;

namespace krreg
{

// A raw string, printed just as it stands, line breaks and single backslashes included. The
// options listed must agree with the checks in parseArguments.
const char *const kUsage = R"(Usage:
  krreg query  KEY [/v NAME]
  krreg add    KEY [/v NAME /d DATA] [/f]
  krreg delete KEY [/v NAME] [/f]
  krreg export KEY FILE [/y]
  krreg import FILE
  krreg --version

KEY is ROOT\SubKey, ROOT one of HKLM, HKCU, HKCR, HKU, HKCC or their full names
(HKEY_LOCAL_MACHINE, ...). add stores texts (REG_SZ); import and export carry every type.
  /v NAME   the value NAME of the key        /d DATA   the text to store
  /f        overwrite or delete without asking
  /y        replace FILE, when it is a file of your own
FILE is a .reg file: "Windows Registry Editor Version 5.00" (UTF-16 or UTF-8) or
"REGEDIT4" (the ANSI code page); export writes the first, in UTF-16.
)";

namespace
{

// Returns nullopt so that a caller can report and give up in one return statement.
std::nullopt_t badArguments(const std::string &message)
{
    std::cerr << "ERROR: " << message << "\n\n" << kUsage;
    return std::nullopt;
}

} // namespace

bool equalsNoCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    // Compares byte by byte; the casts are needed because toupper is undefined for negative char
    // values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Splits at the first backslash: "hklm\Software\X\" gives the HKLM root, its full name for
// printing, and the path "Software\X". A root alone gives an empty path.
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
    // An empty name inside the path is refused. The test of the front catches "HKLM\\A", where the
    // split has already taken one of the two backslashes.
    if (path.find("\\\\") != std::string::npos || (!path.empty() && path.front() == '\\'))
        return std::nullopt;
    for (const auto &root : roots)
        if (equalsNoCase(rootText, root.shortName) || equalsNoCase(rootText, root.name))
            return Key{root.root, root.name, path};
    return std::nullopt;
}

std::optional<Arguments> parseArguments(const std::vector<std::string> &args)
{
    Arguments parsed;
    // Needs at least one argument: at() throws on an empty list. The operation is case-sensitive,
    // unlike the options.
    parsed.operation = args.at(0);
    if (parsed.operation == "import") {
        if (args.size() != 2)
            return badArguments(args.size() < 2 ? "Invalid syntax: the file is missing."
                                                : "Invalid syntax: " + args[2]);
        parsed.file = args[1];
        return parsed;
    }
    if (args.size() < 2)
        return badArguments("Invalid syntax: a key is missing.");
    std::optional<Key> key = parseKey(args[1]);
    if (!key)
        return badArguments("Invalid key name: " + args[1]);
    parsed.key = *key;

    for (std::size_t i = 2; i < args.size(); ++i) {
        // Only this copy is lowered; names, data and file are taken from args as typed.
        std::string option = args[i];
        for (char &c : option)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        bool hasNext = i + 1 < args.size();
        // The next word is taken whatever it is, so "/v /f" means a value named "/f". A second /v,
        // or one at the end, falls through to the syntax error.
        if ((option == "/v" || option == "-v") && hasNext && !parsed.valueName)
            parsed.valueName = args[++i];
        else if ((option == "/d" || option == "-d") && hasNext && !parsed.data)
            parsed.data = args[++i];
        else if (option == "/f" || option == "-f")
            parsed.force = true;
        else if (option == "/y" || option == "-y")
            parsed.overwrite = true;
        else if (parsed.operation == "export" && !parsed.file &&
                 !(option.size() == 2 && option[0] == '/'))
            parsed.file = args[i]; // a file name may well start with "/", but "/x" is an option
        else
            return badArguments("Invalid syntax: " + args[i]);
    }

    const Arguments &a = parsed;
    // An unknown operation matches no row and fails here. add may name a value without data, but
    // data needs a name.
    bool valid = (a.operation == "query" && !a.data && !a.force && !a.overwrite) ||
                 (a.operation == "add" && !a.overwrite && (!a.data || a.valueName)) ||
                 (a.operation == "delete" && !a.data && !a.overwrite) ||
                 (a.operation == "export" && a.file && !a.valueName && !a.data && !a.force);
    if (!valid)
        return badArguments("Invalid syntax for " + a.operation + ".");
    return parsed;
}

} // namespace krreg
