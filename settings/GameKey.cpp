/*
 * Sends each operation on the game settings key to Reg under the one path GameKeyPath, and words a
 * failed status for the player. The operations hand the store's status back as it is, so the
 * caller decides what it means: the hand-over to a client accepts a missing key, while other
 * failures stop it. StoreFailureText puts the reason and number first, then where the settings are
 * kept.
 */
#include "GameKey.h"

#include "GameSettings.h"
#include "platform/storefile.h"
#include "store/Reg.h"
#include "store/StoreProblems.h"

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

RegStatus GameKey::readAll(winebridge::Values &values, std::size_t *otherValues) const
{
    std::string path = GameKeyPath;
    return Reg::ReadKeyValues(path, values, otherValues);
}

RegStatus GameKey::writeAll(const winebridge::Values &values) const
{
    std::string path = GameKeyPath;
    return Reg::CreateKeyWithValues(path, values); // one commit: all of them, or none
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
    // A missing key, status 2, gives "The game's settings key does not exist (error 2)"; the place
    // follows on a new line.
    std::string text = reason + " (error " + std::to_string(status) + ")";
    const std::string file = storeFilePath();
    // With no store file to name, the key's path tells the player where to look.
    if (file.empty())
        return text + "\nThe key: " + GameKeyPath;
    // A missing key is no fault of the file, so its path is enough.
    if (status == kErrorFileNotFound)
        return text + "\nThe settings store: " + file;
    // The store names the file at fault (the store, its folder or its lock file) and why.
    return text + "\n" + store::StoreFailureText(status);
}

} // namespace settings
