#pragma once
// The game settings key: the one way in which the settings panel, Play, the first-run fill and
// the hand-over to a client under Wine reach the store. Every read and write gives its status:
// 0 when it did what was asked, else the store's own status, which StoreFailureText names for the
// player. The first-run test and fill are in GameSettings.cpp, beside the defaults they write.
#include "handover/HandOver.h"
#include "platform/registry.h"
#include "platform/storefile.h"
#include "store/ReadResult.h"

#include <cstddef>
#include <string>

namespace settings
{

class GameKey
{
public:
    // A value as the panel reads it (255 characters at most); its status is in the result.
    [[nodiscard]] store::ReadResult read(const std::string &name) const;
    // Writes into the existing key; the key is never created by a write.
    [[nodiscard]] platform::RegStatus write(const std::string &name, const std::string &text) const;
    // Creates the key, with every missing key above it.
    [[nodiscard]] platform::RegStatus create() const;
    // Whether the key can be written now; a key that is missing is created.
    [[nodiscard]] platform::RegStatus checkWritable() const;
    // Every text value of the key, whole, for a client that cannot read the store itself: 2 (and
    // no values) when the store has no key. Values of other types are passed over, and counted
    // in `otherValues` when it is given.
    [[nodiscard]] platform::RegStatus readAll(winebridge::Values &values,
                                              std::size_t *otherValues = nullptr) const;
    // Creates the key where it is missing and writes every value, in one transaction where the
    // store has them: all of them are stored, or none. The status, 0 when all were.
    [[nodiscard]] platform::RegStatus writeAll(const winebridge::Values &values) const;

    // Whether the key calls for the first-run fill: Graphic holds one of the store's error texts;
    // or the key cannot be opened at all; or it holds what a fill of an earlier version, cut
    // short, left: no Graphic, and nothing but values of the fill's own list, each with its
    // default. A key that the client or the player wrote anything into is never filled.
    [[nodiscard]] bool needsFirstRunFill() const;
    // Creates the key and writes the eleven defaults (FirstRunDefaults), all in one transaction
    // where the store has them (Linux): a fill cut short leaves no key at all. The status.
    [[nodiscard]] platform::RegStatus fillFirstRun() const;
    // The first-run test, and the fill when it holds: the last step of start-up, which tells the
    // player of a fill that failed. The fill's status; 0 when the key needed none.
    [[nodiscard]] platform::RegStatus firstRun() const;
};

// A failed status as the player is told it: what went wrong, its number, and where the settings
// are kept (the store's file on Linux, the key as regedit shows it on Windows); for a key that
// Windows refuses, what to do about it.
std::string StoreFailureText(platform::RegStatus status);

// A key's path as regedit shows it in that view: a key of HKEY_LOCAL_MACHINE\SOFTWARE lies under
// its WOW6432Node in the 32-bit view of 64-bit Windows.
std::string RegeditKeyPath(const std::string &path, platform::RegistryView view);

// A path in lines of at most `width` characters, each broken after a backslash and never within
// a name; a name longer than a line has a line of its own. A message box would break it at a
// blank, inside a name such as "Halvane Studios".
std::string BreakAtSeparators(const std::string &path, std::size_t width);

} // namespace settings
