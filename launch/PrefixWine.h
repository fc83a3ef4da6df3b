#pragma once
// The Wine build that made a prefix, as the game manager that keeps the prefix names it: a Wine
// other than the one the prefix was made with updates the prefix, or breaks it when it is older.
#include <string>

namespace launch
{

struct PrefixWine {
    std::string wine;    // the Wine program; empty when no manager names one that is there
    std::string manager; // whose configuration names it: "Lutris", "Heroic", "Bottles", "Steam"
    std::string runner;  // the runner's name as the manager shows it
};

// The Wine that the configuration of Lutris (a game's .yml whose game.prefix is `prefix`), Heroic
// (a GamesConfig/<id>.json whose winePrefix is `prefix`), Bottles (the prefix's own bottle.yml)
// or Steam (the Proton named in a compatdata prefix's config_info) names for `prefix`, looked
// for in the home folder `home`, the Flatpak data folders too: a regular file this user may run.
// Whether it runs 32-bit programs is not asked here (that costs a Wine start).
PrefixWine managerWineFor(const std::string &prefix, const std::string &home);

// The same for the prefix that holds `clientFolder` (winePrefixFor), in $HOME.
PrefixWine managerWineForFolder(const std::string &clientFolder);

} // namespace launch
