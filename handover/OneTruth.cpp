/*
 * Merges the settings key as the launcher's store and Wine hold it, judged against what Wine held
 * at the last hand-back. decide() turns the three trees into sorted maps, and for each path in the
 * store or in Wine settles whether the key stays and, through decideValues(), which values it has.
 * Both questions go by the rule in pick(). The outcome is the tree Wine is to hold, parents first,
 * and the names of values that both sides changed differently.
 */
#include "OneTruth.h"

#include <map>

namespace winebridge
{
namespace
{

using ValueMap = std::map<std::string, Value>;
using TreeMap = std::map<std::string, ValueMap>; // a parent's path sorts before its sub-keys'

TreeMap mapOf(const std::optional<KeyTree> &tree)
{
    TreeMap map;
    if (tree)
        for (const Key &key : *tree) {
            // Makes the entry even for a key without values, as decide() reads a key's presence
            // from the map.
            ValueMap &values = map[key.path];
            for (const Value &value : key.values)
                values[value.name] = value;
        }
    return map;
}

// Absent on both sides counts as the same. Data is compared as wineData() gives it, so a text that
// differs only in its final NUL is no change.
bool same(const Value *a, const Value *b)
{
    if (!a || !b)
        return a == b;
    return a->type == b->type && wineData(*a) == wineData(*b);
}

template <typename Map>
const typename Map::mapped_type *find(const Map &map, const std::string &name)
{
    auto found = map.find(name);
    return found == map.end() ? nullptr : &found->second;
}

// The three-way rule for one item (a value, or a key's being there): the side it comes from.
enum class Side { Store, Wine };
// sameAsLast(true) asks about the store, sameAsLast(false) about Wine. The chosen side may lack
// the item, which then goes. With "1" as the last value, store "1" and Wine "3" give Wine; store
// "2" and Wine "3" give the store and set bothChanged; "2" on both sides gives the store without a
// conflict.
template <typename Same> Side pick(bool known, bool inStore, Same sameAsLast, bool &bothChanged)
{
    if (!known)
        return inStore ? Side::Store : Side::Wine;
    const bool launcherChanged = !sameAsLast(true), wineChanged = !sameAsLast(false);
    if (!launcherChanged)
        return Side::Wine;
    bothChanged = wineChanged && !sameAsLast.storeIsWine();
    return Side::Store;
}

struct ThreeSides {
    const TreeMap &store, &last, &wine;
    bool known; // there was a last hand-back
};

bool alwaysHandedOver(const std::string &path, const std::string &name)
{
    return path.empty() && (name == "Server1" || name == "Server2" || name == "Server3");
}

// The values of one key as they are to be in Wine.
std::vector<Value> decideValues(const ThreeSides &sides, const std::string &path,
                                std::vector<std::string> &bothChanged)
{
    static const ValueMap none;
    auto valuesIn = [&](const TreeMap &tree) {
        const ValueMap *values = find(tree, path);
        return values ? values : &none;
    };
    const ValueMap &store = *valuesIn(sides.store), &last = *valuesIn(sides.last),
                   &wine = *valuesIn(sides.wine);
    // A name found only in the last hand-back is gone from both sides and needs no decision.
    std::map<std::string, bool> names;
    for (const ValueMap *side : {&store, &wine})
        for (const auto &entry : *side)
            names[entry.first];
    std::vector<Value> result;
    for (const auto &entry : names) {
        const std::string &name = entry.first;
        const Value *s = find(store, name), *l = find(last, name), *w = find(wine, name);
        struct {
            const Value *s, *l, *w;
            bool operator()(bool ofStore) const { return same(ofStore ? s : w, l); }
            bool storeIsWine() const { return same(s, w); }
        } sameAsLast{s, l, w};
        bool conflict = false;
        const Value *chosen = s;
        // In the top key the store's Server1 to Server3 win whenever it has them, and no conflict
        // is noted.
        if (!alwaysHandedOver(path, name) || !s)
            chosen = pick(sides.known, s, sameAsLast, conflict) == Side::Store ? s : w;
        if (conflict)
            bothChanged.push_back(path.empty() ? name : path + "\\" + name);
        if (chosen)
            result.push_back(*chosen);
    }
    return result;
}

} // namespace

// For types 1 and 2, "2" becomes two bytes, the digit and a NUL, and empty data becomes one NUL;
// data that already ends in a NUL stays as it is.
std::string wineData(const Value &value)
{
    const bool text = value.type == 1 || value.type == 2;
    if (text && (value.data.empty() || value.data.back() != '\0'))
        return value.data + '\0';
    return value.data;
}

Decision decide(const KeyTree &store, const std::optional<KeyTree> &lastHandBack,
                const std::optional<KeyTree> &wineNow)
{
    const TreeMap storeMap = mapOf(store), lastMap = mapOf(lastHandBack), wineMap = mapOf(wineNow);
    // When Wine has no key now, the last hand-back is left out of account: values unchanged in the
    // store would otherwise count as deleted in Wine and go.
    const ThreeSides sides{storeMap, lastMap, wineMap, lastHandBack && wineNow};
    std::map<std::string, bool> paths;
    for (const TreeMap *side : {&storeMap, &wineMap})
        for (const auto &entry : *side)
            paths[entry.first];
    Decision decision;
    std::map<std::string, Key> kept; // parents first, as the tree lists them
    for (const auto &entry : paths) {
        const std::string &path = entry.first;
        const bool s = storeMap.count(path), l = lastMap.count(path), w = wineMap.count(path);
        struct {
            bool s, l, w;
            bool operator()(bool ofStore) const { return (ofStore ? s : w) == l; }
            bool storeIsWine() const { return s == w; }
        } sameAsLast{s, l, w};
        bool ignored = false;
        const bool keyStays =
            (pick(sides.known, s, sameAsLast, ignored) == Side::Store ? s : w) || path.empty();
        std::vector<Value> values = decideValues(sides, path, decision.bothChanged);
        // A value kept keeps its key, and a key kept its parents, empty where they were to go:
        // deleting a parent in Wine would take the kept key with it.
        if (!keyStays && values.empty())
            continue;
        kept[path] = {path, std::move(values)};
        // For "A\B\C" this adds "A\B", then "A"; try_emplace leaves a parent already kept with its
        // values.
        for (std::size_t cut = path.rfind('\\'); cut != std::string::npos && cut > 0;
             cut = path.rfind('\\', cut - 1))
            kept.try_emplace(path.substr(0, cut), Key{path.substr(0, cut), {}});
    }
    for (auto &entry : kept)
        decision.wine.push_back(std::move(entry.second));
    return decision;
}

} // namespace winebridge
