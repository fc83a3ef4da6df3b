#pragma once
// The game client's settings key: its path, the values that the launcher reads and writes, and
// the first-run fill that gives a new key its defaults.
#include "platform/registry.h"
#include "store/ReadResult.h"

#include <string>
#include <utility>
#include <vector>

namespace settings
{

inline const std::string GameKeyPath =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm";

// Value names as written; the music switch is read as "Music" (names match without case).
inline const std::string ColorBPP = "ColorBPP";
inline const std::string MUSIC = "MUSIC";
inline const std::string Music = "Music";
inline const std::string WindowMode = "WindowMode";
inline const std::string Graphic = "Graphic";
inline const std::string Network = "Network";
inline const std::string ScreenSize = "ScreenSize";
inline const std::string Version = "Version";
inline const std::string CameraSight = "CameraSight";
inline const std::string CameraInvert = "CameraInvert";
inline const std::string MotionBlur = "MotionBlur";
inline const std::string MicOption = "MicOption";
inline const std::string Server1 = "Server1";
inline const std::string Server2 = "Server2";
inline const std::string Server3 = "Server3";

// A value of the game settings key read or written through GameKey, with its status; for the
// first-run test and fill, which look at no status.
ReadResult ReadGameValue(const std::string &name);
platform::RegStatus WriteGameValue(const std::string &name, const std::string &text);

// Whether two key or value names are the same as the registry compares them: letter case aside.
bool SameNameNoCase(const std::string &a, const std::string &b);

// The eleven values that the first-run fill writes, in its order, with their defaults.
const std::vector<std::pair<std::string, std::string>> &FirstRunDefaults();

// Creates the key and writes the eleven defaults, all in one transaction where the store has
// them (Linux): a fill cut short leaves no key at all. Returns the status, which start-up does
// not look at.
platform::RegStatus FirstRunFill();

// Whether the key calls for the fill: Graphic holds one of the store's error texts; or the key
// cannot be opened at all; or it holds what a fill of an earlier version, cut short, left: no
// Graphic, and nothing but values of the fill's own list, each with its default. A key that the
// client or the player wrote anything into is never filled.
bool FirstRunTestHolds();

// The first-run test, and the fill when it holds: the last step of start-up. The fill's status;
// 0 when the key needed none.
platform::RegStatus FirstRun();

} // namespace settings
