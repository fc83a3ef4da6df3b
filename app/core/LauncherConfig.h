#pragma once
// The launcher's own configuration, apart from the game's key (which belongs to the client): the
// client folder that the player chose last; and what the last search of the home folder read.
// Toolkit-free.
#include <optional>
#include <string>

namespace app
{

// $XDG_CONFIG_HOME/kestrin-launcher/client-folder, else ~/.config/kestrin-launcher/client-folder;
// empty without a home (neither XDG_CONFIG_HOME nor HOME an absolute path).
std::string rememberedFolderFile();

// The folder kept there, when there is one and it is the player's own: a regular file owned by
// the player in a folder of theirs that others cannot write. Anything else is passed over.
std::optional<std::string> rememberedFolder();

// Keeps `folder` as the one chosen last: written whole under a temporary name and renamed into
// place, owner-only, in a folder of the user's own. False when it could not be kept; the launcher
// then runs on and asks again next time.
bool rememberFolder(const std::string &folder);

// Keeps the Wine that `folder`, the one chosen last, runs with (empty: none of its own, Wine from
// PATH), in client-wine beside client-folder: a launcher that knows only client-folder reads it
// as before. False when it could not be kept.
bool rememberWine(const std::string &folder, const std::string &wine);

// The Wine kept with `folder` while rememberedFolder() is that folder; nothing when none was kept
// with it (another was chosen since, by a launcher that does not keep the Wine).
std::optional<std::string> rememberedWine(const std::string &folder);

// $XDG_CACHE_HOME/kestrin-launcher/client-search, else ~/.cache/kestrin-launcher/client-search;
// empty without a home. What the last search of the home folder read there, so that the next one
// reads again only the folders that changed since.
std::string searchMemoryFile();

// The bytes of `file` (searchMemoryFile()) when it is the player's own, in a folder of theirs.
std::optional<std::string> readSearchMemory(const std::string &file);

// Keeps `content` as the whole of `file`, as rememberFolder keeps its file but not synced to the
// disk: it is only a memory, and one lost to a crash is read as none.
bool keepSearchMemory(const std::string &file, const std::string &content);

} // namespace app
