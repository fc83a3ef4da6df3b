#include "SteamLibraries.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace app
{
namespace
{

// Where Steam installs itself: its own folder, the link that it keeps to it, and the sandboxed
// package's data folder.
const char *const kSteamRoots[] = {
    ".local/share/Steam",
    ".steam/steam",
    ".steam/root",
    ".var/app/com.valvesoftware.Steam/.local/share/Steam",
    ".var/app/com.valvesoftware.Steam/data/Steam",
};

// The next quoted text of `text` from `at`, or nothing when only braces and blanks are left.
// Comments (// to the line end) are passed over.
bool nextQuoted(const std::string &text, std::size_t &at, std::string &token)
{
    while (at < text.size()) {
        if (text.compare(at, 2, "//") == 0) {
            at = text.find('\n', at);
            if (at == std::string::npos)
                return false;
        } else if (text[at] == '"') {
            token.clear();
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\' && at + 1 < text.size())
                    ++at;
                token += text[at];
            }
            ++at;
            return true;
        }
        ++at;
    }
    return false;
}

bool sameLetters(const std::string &a, const char *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return i == a.size() && !b[i];
}

std::string readWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::vector<std::string> libraryPathsInVdf(const std::string &text)
{
    std::vector<std::string> paths;
    std::size_t at = 0;
    std::string key, value;
    while (nextQuoted(text, at, key)) {
        // A key is followed by its text or by a block; only a text can be a path.
        const std::size_t after = text.find_first_not_of(" \t\r\n", at);
        if (sameLetters(key, "path") && after != std::string::npos && text[after] == '"' &&
            nextQuoted(text, at, value))
            paths.push_back(value);
    }
    return paths;
}

std::vector<std::string> steamLibraries(const std::string &home)
{
    std::vector<std::string> libraries;
    std::set<std::string> seen;
    auto add = [&](const std::string &folder) {
        char resolved[PATH_MAX];
        struct stat info {
        };
        if (realpath(folder.c_str(), resolved) && stat(resolved, &info) == 0 &&
            S_ISDIR(info.st_mode) && seen.insert(resolved).second)
            libraries.push_back(resolved);
    };
    for (const char *root : kSteamRoots) {
        const std::string steam = home + '/' + root;
        add(steam);
        for (const std::string &path :
             libraryPathsInVdf(readWhole(steam + "/steamapps/libraryfolders.vdf")))
            if (!path.empty() && path[0] == '/')
                add(path);
    }
    return libraries;
}

} // namespace app
