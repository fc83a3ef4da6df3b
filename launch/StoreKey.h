#pragma once
// The game settings key in the launcher's store, whole (sub-keys, and every value with its type
// and bytes), and what Wine held at the last hand-back, kept beside it in the store.
#include "handover/HandOver.h"
#include "platform/registry.h"

#include <optional>
#include <string>

namespace launch
{

// The key below HKEY_LOCAL_MACHINE, as the bridge names it in Wine.
std::string gameKeyBelowRoot();

// The game key with its sub-keys; nothing (and 2) when the store has no key. The status.
[[nodiscard]] platform::RegStatus readStoreKey(std::optional<winebridge::KeyTree> &tree);

// What Wine held at the last hand-back from `prefix`; nothing when the last came from another
// prefix, or there was none.
std::optional<winebridge::KeyTree> lastHandBack(const std::string &prefix);

// The store made to hold what Wine handed back: the game key just as the client left it (values
// and sub-keys it deleted deleted, and the key itself when Wine had none), and the same kept as
// the last hand-back from its prefix. One transaction: all of it, or none. The status.
[[nodiscard]] platform::RegStatus mirrorHandBack(const winebridge::HandBack &handBack);

} // namespace launch
