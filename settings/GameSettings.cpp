#include "GameSettings.h"

#include "GameKey.h"
#include "store/Reg.h"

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

void FirstRunFill()
{
    static const std::pair<const std::string &, const char *> defaults[] = {
        {ColorBPP, "16"},        {MUSIC, "OFF"},        {WindowMode, "1"},  {Graphic, "3"},
        {Network, "1"},          {ScreenSize, "0"},     {Version, "1871"},  {CameraSight, "ON"},
        {CameraInvert, "false"}, {MotionBlur, "false"}, {MicOption, "OFF"},
    };
    std::string path = GameKeyPath;
    Reg::CreateKeyPath(path);
    for (const auto &[name, text] : defaults)
        WriteGameValue(name, text);
}

bool FirstRunTestHolds()
{
    // Three reads, each compared with one error text; they hold only where Graphic stores such a
    // text. A key that cannot be opened (no value) is a store that has never had the key, and
    // without the fill nothing the player chooses could ever be stored.
    ReadResult first = ReadGameValue(Graphic);
    ReadResult second = ReadGameValue(Graphic);
    ReadResult third = ReadGameValue(Graphic);
    return first == Reg::RegErrorText(platform::kErrorCantOpen) ||
           second == Reg::RegErrorText(platform::kErrorBadKey) ||
           third == Reg::RegErrorText(platform::kErrorCantRead) || !first.hasValue();
}

void FirstRun()
{
    if (FirstRunTestHolds())
        FirstRunFill();
}

} // namespace settings
