#pragma once
// Just enough of the formats that the game managers keep their configuration in to read the few
// keys the launcher needs: block mappings of YAML (Lutris, Bottles) and JSON (Heroic). Anything
// beyond what the keys need is passed over, never an error: a file the launcher cannot read only
// means that it names no Wine.
#include <map>
#include <optional>
#include <string>

namespace launch
{

// The plain and quoted scalars of a YAML text's block mappings, each by its keys joined with '.'
// ("game.prefix"). Sequences, block scalars, flow collections and what is nested in them are
// passed over; the last of a key given twice counts.
std::map<std::string, std::string> yamlScalars(const std::string &text);

// The strings of a JSON text's objects, each by its members' names joined with '.'
// ("Game.wineVersion.bin"); arrays and what is in them are passed over. Nothing for a text that
// is not JSON.
std::optional<std::map<std::string, std::string>> jsonStrings(const std::string &text);

} // namespace launch
