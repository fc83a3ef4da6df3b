#pragma once
// The game settings key in Wine's registry, where a 32-bit client looks (the 32-bit view, also
// when wine64 started the bridge), read and written whole: sub-keys, and every value with its type.
#include "handover/HandOver.h"

#include <optional>
#include <string>

namespace winebridge
{

// The key with its sub-keys. Nothing when Wine has no key, and nothing with `failure` set when it
// could not be read.
std::optional<KeyTree> readWineKey(const std::string &keyPath, std::string &failure);

// Makes the key hold `wanted`, given that it holds `now`: sub-keys and values that `wanted` lacks
// go, and values that differ are written. Every text is checked before the first change, so a
// text that is no UTF-8 leaves the key as it was. Empty, or what failed and how far it got.
std::string writeWineKey(const std::string &keyPath, const std::optional<KeyTree> &now,
                         const KeyTree &wanted);

} // namespace winebridge
