#include "PrefixWine.h"

#include "ManagerConfig.h"
#include "WineSetup.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <optional>
#include <vector>

namespace launch
{
namespace
{

// A manager's file, taken only when it is the player's own: a file that another user could
// write would name the program that Play runs.
std::optional<std::string> fileText(const std::string &path)
{
    return platform::readOwnFile(path);
}

// The files ending in `suffix` in `folder`, in name order.
std::vector<std::string> filesIn(const std::string &folder, const std::string &suffix)
{
    std::vector<std::string> files;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > suffix.size() && name.ends_with(suffix))
                files.push_back(folder + '/' + name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A path as the managers write it, "~/" for the home folder and a trailing '/' allowed, compared
// also by its physical path (a prefix may be named through a link).
bool samePrefix(std::string named, const std::string &prefix, const std::string &home)
{
    if (named.starts_with("~/"))
        named = home + named.substr(1);
    while (named.size() > 1 && named.back() == '/')
        named.pop_back();
    if (named.empty() || named[0] != '/')
        return false;
    if (named == prefix)
        return true;
    char a[PATH_MAX], b[PATH_MAX];
    return realpath(named.c_str(), a) && realpath(prefix.c_str(), b) && std::string(a) == b;
}

std::string runnable(const std::string &path)
{
    return platform::isRegularFile(path) && platform::whyNotRunnable(path) == 0 ? path : "";
}

// A runner's name that is the name of one folder, nothing above it.
bool isFolderName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A runner's Wine: bin/wine, or files/bin/wine in a runner built as Proton is.
std::string runnerWine(const std::string &runner)
{
    std::string wine = runnable(runner + "/bin/wine");
    return wine.empty() ? runnable(runner + "/files/bin/wine") : wine;
}

// Bottles keeps a bottle's configuration in the bottle itself, and its runners two folders up,
// beside the bottles (in its Flatpak data folder too). "sys-..." is the system's own Wine.
PrefixWine bottles(const std::string &prefix)
{
    const std::optional<std::string> text = fileText(prefix + "/bottle.yml");
    if (!text)
        return {};
    const std::string runner = yamlScalars(*text)["Runner"];
    const std::string data = prefix.substr(0, prefix.rfind('/'));
    if (!isFolderName(runner) || runner.starts_with("sys-"))
        return {};
    return {runnerWine(data.substr(0, data.rfind('/')) + "/runners/" + runner), "Bottles", runner};
}

// Steam's compatdata/<game>/config_info names the Proton that last ran the prefix: its first line
// the version, then Proton's own folders, among them <proton>/files/share/fonts/. Proton's
// files/bin/wine is a Wine build; Proton's own script around it (the Steam runtime, its prefix
// upkeep) is not run, so it is taken only when it passes the 32-bit check like any runner.
PrefixWine steam(const std::string &prefix)
{
    if (!prefix.ends_with("/pfx"))
        return {};
    const std::optional<std::string> text =
        fileText(prefix.substr(0, prefix.size() - 4) + "/config_info");
    if (!text)
        return {};
    const std::string version = text->substr(0, text->find('\n'));
    for (std::size_t start = 0; start < text->size();) {
        const std::size_t end = std::min(text->find('\n', start), text->size());
        const std::string line = text->substr(start, end - start);
        start = end + 1;
        const std::string fonts = "share/fonts/";
        if (line.starts_with('/') && line.ends_with("/" + fonts))
            return {runnable(line.substr(0, line.size() - fonts.size()) + "bin/wine"), "Steam",
                    version};
    }
    return {};
}

// Heroic's GamesConfig/<game>.json: {"<game>": {"winePrefix": ..., "wineVersion": {"bin": ...,
// "name": ..., "type": "wine" | "proton" | ...}}}. A Proton's bin is its script: its Wine is
// files/bin/wine beside it.
PrefixWine heroic(const std::string &prefix, const std::string &home)
{
    for (const char *folder :
         {"/.config/heroic/GamesConfig", "/.var/app/com.heroicgameslauncher.hgl/config/heroic/"
                                         "GamesConfig"})
        for (const std::string &file : filesIn(home + folder, ".json")) {
            const std::optional<std::string> text = fileText(file);
            const auto strings = text ? jsonStrings(*text) : std::nullopt;
            if (!strings)
                continue;
            for (const auto &[key, value] : *strings) {
                const std::string member = ".winePrefix";
                if (!key.ends_with(member) || !samePrefix(value, prefix, home))
                    continue;
                const std::string game = key.substr(0, key.size() - member.size());
                const auto named = [&](const char *name) {
                    auto found = strings->find(game + ".wineVersion." + name);
                    return found == strings->end() ? std::string() : found->second;
                };
                const std::string type = named("type"), bin = named("bin");
                std::string wine;
                if (type == "wine" || type.empty())
                    wine = runnable(bin);
                else if (type == "proton")
                    wine = runnable(bin.substr(0, bin.rfind('/') + 1) + "files/bin/wine");
                return {wine, "Heroic", named("name")};
            }
        }
    return {};
}

// Lutris's games/<game>.yml: game: prefix: names the prefix, wine: version: the runner in
// runners/wine/<version>; a game without one takes the Wine runner's default (runners/wine.yml).
PrefixWine lutris(const std::string &prefix, const std::string &home)
{
    const std::string config[] = {home + "/.config/lutris",
                                  home + "/.var/app/net.lutris.Lutris/config/lutris"};
    const std::string data[] = {home + "/.local/share/lutris",
                                home + "/.var/app/net.lutris.Lutris/data/lutris"};
    for (const std::string &folder : {config[0], data[0], config[1], data[1]})
        for (const std::string &file : filesIn(folder + "/games", ".yml")) {
            const std::optional<std::string> text = fileText(file);
            if (!text)
                continue;
            std::map<std::string, std::string> game = yamlScalars(*text);
            if (!samePrefix(game["game.prefix"], prefix, home))
                continue;
            std::string version = game["wine.version"];
            for (const std::string &runners : config)
                if (std::optional<std::string> own = fileText(runners + "/runners/wine.yml");
                    own && version.empty())
                    version = yamlScalars(*own)["wine.version"];
            if (!isFolderName(version))
                return {};
            for (const std::string &runners : data)
                if (std::string wine = runnerWine(runners + "/runners/wine/" + version);
                    !wine.empty())
                    return {wine, "Lutris", version};
            return {{}, "Lutris", version};
        }
    return {};
}

} // namespace

PrefixWine managerWineFor(const std::string &prefix, const std::string &home)
{
    if (prefix.empty() || prefix[0] != '/')
        return {};
    for (PrefixWine found : {bottles(prefix), steam(prefix)})
        if (!found.manager.empty())
            return found;
    if (home.empty() || home[0] != '/')
        return {};
    if (PrefixWine found = heroic(prefix, home); !found.manager.empty())
        return found;
    return lutris(prefix, home);
}

PrefixWine managerWineForFolder(const std::string &clientFolder)
{
    const char *home = std::getenv("HOME");
    return managerWineFor(winePrefixFor(clientFolder), home ? home : "");
}

} // namespace launch
