#pragma once
// What the launcher knows of the game client, which lives in the launcher's working directory.

namespace app
{

inline constexpr const char *ClientExecutable = "VKR.exe";
inline constexpr const char *ClientWindowTitle = "XKestrin Realm";
inline constexpr const char *StaleMarkerFile = "krReg.rgx";

} // namespace app
