#pragma once
// One truth across the launcher's store and Wine's registry, decided value by value at each Play
// from three sides: what the store holds now, what Wine held at the last hand-back, and what Wine
// holds now. Portable: the bridge runs it under Wine, and the tests run it anywhere.
#include "HandOver.h"

#include <string>
#include <vector>

namespace winebridge
{

// What Wine is to hold for the client's run, and the values that both sides changed since the
// last hand-back and differently, where the launcher's change won (its path, "Sub\\Name").
struct Decision {
    KeyTree wine;
    std::vector<std::string> bothChanged;
};

// - Changed (or deleted) in Wine since the last hand-back and not in the launcher: Wine's stays.
// - Changed in the launcher and not in Wine: the launcher's is handed over.
// - Changed in both, differently: the launcher's wins (it was made last, in the panel), and the
//   value is named in `bothChanged`.
// - Server1 to Server3 of the key itself are always handed over.
// Sub-keys are decided as the values are. With no last hand-back (a first Play in this prefix)
// the store's every value is handed over, and what only Wine holds stays. A Wine without the
// key (a new or emptied prefix) gets the store's key as it is.
Decision decide(const KeyTree &store, const std::optional<KeyTree> &lastHandBack,
                const std::optional<KeyTree> &wineNow);

// The data as Wine gets it: a REG_SZ or REG_EXPAND_SZ without its terminating NUL gets one, as a
// Windows program's RegSetValueEx passes it, so that a client reading it finds the end. Values
// are compared in this form, so that a text and the same text with its NUL are one value.
std::string wineData(const Value &value);

} // namespace winebridge
