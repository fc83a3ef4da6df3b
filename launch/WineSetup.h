#pragma once
// The Wine that a Windows client runs with, the bridge, and the prefix, found before anything is
// started, each step on its own.
#include <string>
#include <vector>

namespace launch
{

struct WineSetup {
    std::string wine;                     // the Wine program to run
    std::string bridge;                   // the bridge's file
    std::string clientFolder;             // as the player named it
    std::string prefix;                   // empty: Wine's default
    std::string madeIn;                   // the prefix's folder, Wine's default one included
    std::vector<std::string> environment; // for Wine and the client

    bool operator==(const WineSetup &) const = default;
};

// Wine, the bridge and the prefix for `program` in the working folder.
WineSetup prepareWine(const std::string &program);

// $WINE, else "wine" from PATH, as a program that can be run. Throws LaunchFailure saying that
// Wine is needed to run `program`, and why the one named cannot be run.
std::string findWine(const std::string &program);

// The Wine that a prefix was made with: the one kept with the client folder chosen
// (setChosenWine) while it can be run, else the one that the prefix's game manager names
// (PrefixWine.h); empty when there is none. prepareWine takes it, when $WINE names none, only
// once it has run the bridge in the prefix (a Wine start, only for such a Wine, and only until it
// has run it once while the launcher runs: the warm-up's check serves Play); else Wine from PATH.
std::string prefixWineFor(const std::string &prefix);

// The Wine kept with the client folder the launcher runs in, as the chooser showed it; empty when
// none was kept.
void setChosenWine(const std::string &wine);

// Whether `wine` runs `bridge`, a 32-bit program, with nothing to do (it answers that the
// hand-over did not arrive). Wine's errors go to `log`.
[[nodiscard]] bool runsBridge(const std::string &wine, const std::string &bridge,
                              const std::vector<std::string> &environment, int log);

// $KRL_WINE_BRIDGE, else beside the program, else where it is installed. Throws LaunchFailure
// naming where it was looked for.
std::string findBridge();

// The Wine prefix for a client folder (an absolute path): WINEPREFIX when set; else the prefix
// whose drive_c holds the folder, looked for in the path as given before its physical path;
// else empty, Wine's default.
std::string winePrefixFor(const std::string &clientFolder);

// The launcher's environment `env` as Wine and the client get it: the prefix named (when not
// Wine's default) and, for a prefix that Wine is yet to make, no question about installing .NET
// or a browser engine, which the client needs neither of.
std::vector<std::string> wineEnvironment(std::vector<std::string> env, const std::string &prefix,
                                         bool prefixMade);

// After Wine ended without the bridge's answer: whether that was for want of Wine's 32-bit part.
// Wine's errors go to `log`.
[[nodiscard]] bool wineLacks32BitPart(const WineSetup &wine, int log);

} // namespace launch
