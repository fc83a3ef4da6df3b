#include "GameSettings.h"

#include "GameKey.h"
#include "store/Reg.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace settings
{

ReadResult ReadGameValue(const std::string &name)
{
    return GameKey().read(name);
}

platform::RegStatus WriteGameValue(const std::string &name, const std::string &text)
{
    return GameKey().write(name, text);
}

const std::vector<std::pair<std::string, std::string>> &FirstRunDefaults()
{
    static const std::vector<std::pair<std::string, std::string>> defaults = {
        {ColorBPP, "16"},        {MUSIC, "OFF"},        {WindowMode, "1"},  {Graphic, "3"},
        {Network, "1"},          {ScreenSize, "0"},     {Version, "1871"},  {CameraSight, "ON"},
        {CameraInvert, "false"}, {MotionBlur, "false"}, {MicOption, "OFF"},
    };
    return defaults;
}

platform::RegStatus FirstRunFill()
{
    std::string path = GameKeyPath;
    return Reg::CreateKeyWithValues(path, FirstRunDefaults());
}

namespace
{

bool sameNoCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether every value of the key is one that the fill writes, with the fill's text, and Graphic
// is not among them. False when the key cannot be listed whole.
bool holdsAnUnfinishedFill()
{
    using namespace platform;
    const std::string subKey = GameKeyPath.substr(GameKeyPath.find('\\') + 1);
    RegKey key = 0;
    if (RegOpenKeyExA(kHkeyLocalMachine, subKey.c_str(), 0, kKeyRead, &key) != 0)
        return false;
    bool unfinished = true;
    for (std::uint32_t index = 0; unfinished; ++index) {
        char name[256];
        unsigned char data[256];
        std::uint32_t nameLength = sizeof name, size = sizeof data, type = 0;
        RegStatus status = RegEnumValueA(key, index, name, &nameLength, &type, data, &size);
        if (status == kErrorNoMoreItems)
            break;
        // A name or text longer than any of the fill's is none of its values.
        const std::string valueName(name, status == kErrorSuccess ? nameLength : 0);
        const std::string text(reinterpret_cast<const char *>(data), size);
        unfinished = status == kErrorSuccess && type == kRegSz && !sameNoCase(valueName, Graphic);
        bool listed = false;
        for (const auto &[fillName, fillText] : FirstRunDefaults())
            listed = listed || (sameNoCase(valueName, fillName) && text == fillText);
        unfinished = unfinished && listed;
    }
    RegCloseKey(key);
    return unfinished;
}

} // namespace

bool FirstRunTestHolds()
{
    // Three reads, each compared with one error text; they hold only where Graphic stores such a
    // text. A key that cannot be opened (no value) is a store that has never had the key, and
    // without the fill nothing the player chooses could ever be stored.
    ReadResult first = ReadGameValue(Graphic);
    ReadResult second = ReadGameValue(Graphic);
    ReadResult third = ReadGameValue(Graphic);
    if (first == Reg::RegErrorText(platform::kErrorCantOpen) ||
        second == Reg::RegErrorText(platform::kErrorBadKey) ||
        third == Reg::RegErrorText(platform::kErrorCantRead) || !first.hasValue())
        return true;
    // The read's blanks: the key has no Graphic (or a Graphic of blanks, which the list tells).
    return first == std::string(Reg::kReadBufferLength, ' ') && holdsAnUnfinishedFill();
}

void FirstRun()
{
    if (FirstRunTestHolds())
        FirstRunFill();
}

} // namespace settings
