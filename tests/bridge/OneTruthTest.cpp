// The per-value rule that the bridge applies at each Play, from the store's key, what Wine held
// at the last hand-back and what Wine holds now; plain data, no Wine.
#include "handover/OneTruth.h"
#include "tests/support/KeyTreePrinter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using winebridge::Key;
using winebridge::KeyTree;
using winebridge::Value;
using namespace std::string_literals;

// Type 1 is REG_SZ. The text is stored as given, with no terminating NUL added, so "1" and "1\0"
// make two unequal values; the row on the NUL depends on that.
Value sz(const std::string &name, const std::string &text)
{
    return {name, 1, text};
}
// Type 4 is REG_DWORD, little-endian: 1 becomes the bytes 01 00 00 00. The braces build the string
// from a list of characters, which keeps the zeros; a C string would end at the first one.
Value dword(const std::string &name, char low)
{
    return {name, 4, std::string{low, 0, 0, 0}};
}

// One value of the key itself on three sides: nothing for a side without it.
struct Row {
    const char *what;
    std::optional<Value> store, last, wine;
    std::optional<Value> handedOver; // what Wine is to hold
    // The loop turns true into the name "Graphic", so a row that sets it must use a value of that
    // name.
    bool namedAsBothChanged;
};

// A side without the value still has the key itself, under the empty name and with no values. That
// stands for a deleted value; a key missing as a whole is std::nullopt, which the next test
// covers.
KeyTree treeOf(const std::optional<Value> &value)
{
    return {Key{"", value ? std::vector<Value>{*value} : std::vector<Value>{}}};
}

TEST(OneTruthTest, EachValueIsDecidedFromTheThreeSides)
{
    const Value graphic1 = sz("Graphic", "1"), graphic2 = sz("Graphic", "2"),
                graphic3 = sz("Graphic", "3");
    // Columns run store, last, wine, result. With last "1", store "2" and Wine "3", both sides
    // moved, so the store's "2" wins and the name is reported. Where both moved to "2" there is
    // nothing to report. In the NUL row Wine equals last, and the store's lack of a NUL does not
    // count as a launcher change, so Wine's bytes stay. The Server rows keep the store's "a"
    // whatever Wine did, unreported.
    const Row rows[] = {
        {"unchanged anywhere", graphic1, graphic1, graphic1, graphic1, false},
        {"changed in Wine only", graphic1, graphic1, graphic2, graphic2, false},
        {"deleted in Wine only", graphic1, graphic1, {}, {}, false},
        {"added in Wine only", {}, {}, graphic2, graphic2, false},
        {"changed in the launcher only", graphic2, graphic1, graphic1, graphic2, false},
        {"deleted in the launcher only", {}, graphic1, graphic1, {}, false},
        {"added in the launcher only", graphic2, {}, {}, graphic2, false},
        {"changed in both, differently", graphic2, graphic1, graphic3, graphic2, true},
        {"changed in the launcher, deleted in Wine", graphic2, graphic1, {}, graphic2, true},
        {"deleted in the launcher, changed in Wine", {}, graphic1, graphic3, {}, true},
        {"changed in both alike", graphic2, graphic1, graphic2, graphic2, false},
        {"a type changed in Wine", graphic1, graphic1, dword("Graphic", 1), dword("Graphic", 1),
         false},
        {"its NUL alone differs", sz("Graphic", "1"), sz("Graphic", "1\0"s), sz("Graphic", "1\0"s),
         sz("Graphic", "1\0"s), false},
        {"Server1 changed in Wine only", sz("Server1", "a"), sz("Server1", "a"), sz("Server1", "b"),
         sz("Server1", "a"), false},
        {"Server3 deleted in Wine only",
         sz("Server3", "a"),
         sz("Server3", "a"),
         {},
         sz("Server3", "a"),
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The trees share one type, so swapping two arguments would still compile and only the
        // results would show it.
        const winebridge::Decision decision =
            winebridge::decide(treeOf(row.store), treeOf(row.last), treeOf(row.wine));
        EXPECT_EQ(decision.wine, treeOf(row.handedOver));
        EXPECT_EQ(decision.bothChanged, row.namedAsBothChanged ? std::vector<std::string>{"Graphic"}
                                                               : std::vector<std::string>{});
    }
}

TEST(OneTruthTest, WithoutALastHandBackOrAKeyInWineTheStoresValuesAreHandedOver)
{
    const KeyTree store = {Key{"", {sz("Graphic", "1"), sz("Music", "ON")}}};
    const KeyTree wine = {Key{"", {sz("Graphic", "3"), sz("OnlyInWine", "x")}}};
    // Music is the same here as in the store, so a missing key taken for deletions would drop it,
    // and Graphic, "3" here but "1" in the store, would be named as changed on both sides.
    const KeyTree last = {Key{"", {sz("Graphic", "3"), sz("Music", "ON")}}};
    // A first Play in this prefix: the store's values, and what Wine alone holds stays.
    EXPECT_EQ(winebridge::decide(store, std::nullopt, wine).wine,
              (KeyTree{Key{"", {sz("Graphic", "1"), sz("Music", "ON"), sz("OnlyInWine", "x")}}}));
    // A prefix without the key (new, or emptied): the store's key, not a deletion of each value.
    const winebridge::Decision noKey = winebridge::decide(store, last, std::nullopt);
    EXPECT_EQ(noKey.wine, store);
    EXPECT_TRUE(noKey.bothChanged.empty());
}

TEST(OneTruthTest, SubKeysAreDecidedAsValuesAre)
{
    const Key sub{"Sub", {dword("Level", 1)}}, deeper{"Sub\\Deeper", {}};
    const Key changedSub{"Sub", {dword("Level", 2)}};
    // A sub-key's name is its path below the key, and a conflict is named by that path plus the
    // value. When the launcher deleted Sub and Wine added Sub\Deeper, Sub returns empty, without
    // Level, only to hold the new key.
    struct SubRow {
        const char *what;
        KeyTree store, last, wine, handedOver;
        std::vector<std::string> bothChanged;
    } rows[] = {
        {"deleted in Wine only", {Key{}, sub}, {Key{}, sub}, {Key{}}, {Key{}}, {}},
        {"deleted in the launcher only", {Key{}}, {Key{}, sub}, {Key{}, sub}, {Key{}}, {}},
        {"empty sub-keys added in Wine",
         {Key{}},
         {Key{}},
         {Key{}, Key{"Sub", {}}, deeper},
         {Key{}, Key{"Sub", {}}, deeper},
         {}},
        {"deleted in the launcher, changed in Wine",
         {Key{}},
         {Key{}, sub},
         {Key{}, changedSub},
         {Key{}},
         {"Sub\\Level"}},
        {"deleted in the launcher, a value added below it in Wine",
         {Key{}},
         {Key{}, sub},
         {Key{}, sub, Key{"Sub\\Deeper", {dword("New", 1)}}},
         {Key{}, Key{"Sub", {}}, Key{"Sub\\Deeper", {dword("New", 1)}}},
         {}},
        {"changed in Wine, kept by the launcher",
         {Key{}, sub},
         {Key{}, sub},
         {Key{}, changedSub},
         {Key{}, changedSub},
         {}},
    };
    for (const SubRow &row : rows) {
        SCOPED_TRACE(row.what);
        const winebridge::Decision decision = winebridge::decide(row.store, row.last, row.wine);
        EXPECT_EQ(decision.wine, row.handedOver);
        EXPECT_EQ(decision.bothChanged, row.bothChanged);
    }
}

} // namespace
