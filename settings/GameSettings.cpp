#include "GameSettings.h"

#include "GameKey.h"
#include "store/Reg.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace settings
{

const std::vector<std::pair<std::string, std::string>> &FirstRunDefaults()
{
    static const std::vector<std::pair<std::string, std::string>> defaults = {
        {ColorBPP, "16"},        {MUSIC, "OFF"},        {WindowMode, "1"},  {Graphic, "3"},
        {Network, "1"},          {ScreenSize, "0"},     {Version, "1871"},  {CameraSight, "ON"},
        {CameraInvert, "false"}, {MotionBlur, "false"}, {MicOption, "OFF"},
    };
    return defaults;
}

platform::RegStatus GameKey::fillFirstRun() const
{
    return writeAll(FirstRunDefaults());
}

bool SameNameNoCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

namespace
{

// Whether every value of the key is one that the fill writes, with the fill's text, and Graphic
// is not among them. False when the key cannot be listed whole, or holds a value that is no text.
bool holdsAnUnfinishedFill(const GameKey &key)
{
    winebridge::Values values;
    std::size_t otherValues = 0;
    if (key.readAll(values, &otherValues) != platform::kErrorSuccess || otherValues != 0)
        return false;
    return std::all_of(values.begin(), values.end(), [](const auto &value) {
        return !SameNameNoCase(value.first, Graphic) &&
               std::any_of(FirstRunDefaults().begin(), FirstRunDefaults().end(),
                           [&](const auto &fill) {
                               return SameNameNoCase(value.first, fill.first) &&
                                      value.second == fill.second;
                           });
    });
}

} // namespace

bool GameKey::needsFirstRunFill() const
{
    // Three reads, each compared with one error text; they hold only where Graphic stores such a
    // text. A key that cannot be opened (no value) is a store that has never had the key, and
    // without the fill nothing the player chooses could ever be stored.
    store::ReadResult first = read(Graphic);
    store::ReadResult second = read(Graphic);
    store::ReadResult third = read(Graphic);
    if (first == Reg::RegErrorText(platform::kErrorCantOpen) ||
        second == Reg::RegErrorText(platform::kErrorBadKey) ||
        third == Reg::RegErrorText(platform::kErrorCantRead) || !first.hasValue())
        return true;
    // The read's blanks: the key has no Graphic (or a Graphic of blanks, which the list tells).
    return first == std::string(Reg::kReadBufferLength, ' ') && holdsAnUnfinishedFill(*this);
}

platform::RegStatus GameKey::firstRun() const
{
    return needsFirstRunFill() ? fillFirstRun() : platform::RegStatus(platform::kErrorSuccess);
}

} // namespace settings
