#include "GameKey.h"

#include "GameSettings.h"
#include "platform/storeplace.h"
#include "store/Reg.h"

namespace settings
{

using namespace platform;

ReadResult GameKey::read(const std::string &name) const
{
    std::string path = GameKeyPath;
    return Reg::ReadKeyValue(path, name);
}

RegStatus GameKey::write(const std::string &name, const std::string &text) const
{
    std::string path = GameKeyPath;
    return Reg::WriteKeyValue(path, name, text);
}

RegStatus GameKey::create() const
{
    std::string path = GameKeyPath;
    return Reg::CreateKeyPath(path);
}

RegStatus GameKey::checkWritable() const
{
    std::string path = GameKeyPath;
    return Reg::CheckKeyWritable(path);
}

RegStatus GameKey::readAll(winebridge::Values &values) const
{
    std::string path = GameKeyPath;
    return Reg::ReadKeyValues(path, values);
}

RegStatus GameKey::writeAll(const winebridge::Values &values) const
{
    RegStatus first = create();
    if (first)
        return first;
    for (const auto &[name, text] : values)
        if (RegStatus status = write(name, text); status && !first)
            first = status;
    return first;
}

std::string StoreFailureText(RegStatus status)
{
    std::string reason;
    switch (status) {
    case kErrorAccessDenied:
        reason = "Access is denied: the settings cannot be written here";
        break;
    case kErrorBadDb:
    case kErrorRegistryCorrupt:
        reason = "The settings store is damaged, or is not the launcher's";
        break;
    case kErrorFileNotFound:
        reason = "The game's settings key does not exist";
        break;
    case kErrorDiskFull:
        reason = "The disk is full";
        break;
    case kErrorBusy:
        reason = "The settings store is busy";
        break;
    default:
        reason = Reg::RegErrorText(status);
        break;
    }
    std::string text = reason + " (error " + std::to_string(status) + ")";
    const std::string file = settingsStoreFile();
    return text + (file.empty() ? "\nThe key: " + GameKeyPath : "\nThe settings store: " + file);
}

} // namespace settings
