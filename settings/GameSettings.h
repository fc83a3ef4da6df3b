#pragma once
// The game client's settings key: its path, the names of the values that the launcher reads and
// writes, and the defaults that the first-run fill gives a new key. The key itself is reached
// through GameKey alone.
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

// Whether two key or value names are the same as the registry compares them: letter case aside.
bool SameNameNoCase(const std::string &a, const std::string &b);

// The eleven values that the first-run fill writes, in its order, with their defaults.
const std::vector<std::pair<std::string, std::string>> &FirstRunDefaults();

} // namespace settings
