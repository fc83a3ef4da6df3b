#include "GameKey.h"

#include "GameSettings.h"
#include "platform/storefile.h"
#include "store/Reg.h"
#include "store/StoreProblems.h"

namespace settings
{

using namespace platform;

store::ReadResult GameKey::read(const std::string &name) const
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

namespace
{

// Short enough for a message box never to break a line of the key itself: Wine's boxes give
// their text about 250 pixels, which a line of 40 characters of the key overruns, and break a
// longer line at a blank or before a backslash.
constexpr std::size_t kKeyLineWidth = 28;

} // namespace

std::string RegeditKeyPath(const std::string &path, RegistryView view)
{
    const std::string software = "HKEY_LOCAL_MACHINE\\SOFTWARE\\";
    if (view != RegistryView::Wow64 || !SameNameNoCase(path.substr(0, software.size()), software))
        return path;
    return path.substr(0, software.size()) + "WOW6432Node\\" + path.substr(software.size());
}

std::string BreakAtSeparators(const std::string &path, std::size_t width)
{
    std::string text, line;
    std::size_t begin = 0;
    while (begin < path.size()) {
        std::size_t end = path.find('\\', begin);
        end = end == std::string::npos ? path.size() : end + 1; // the backslash ends its part
        const std::string part = path.substr(begin, end - begin);
        if (!line.empty() && line.size() + part.size() > width) {
            text += line + "\n";
            line.clear();
        }
        line += part;
        begin = end;
    }
    return text + line;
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
    const RegistryView view = registryView();
    if (view != RegistryView::StoreFile) {
        text += "\nThe key, as regedit shows it:\n" +
                BreakAtSeparators(RegeditKeyPath(GameKeyPath, view), kKeyLineWidth);
        // Windows gives a program run with other rights, or by another account, another copy of
        // the key: the launcher and the client must share one.
        if (status == kErrorAccessDenied)
            text += "\n\nStart the launcher the same way as you start the game client (with the "
                    "same account, and both as administrator or neither), and see README.txt.";
        return text;
    }
    const std::string file = storeFilePath();
    if (file.empty())
        return text + "\nThe key: " + GameKeyPath;
    if (status == kErrorFileNotFound)
        return text + "\nThe settings store: " + file;
    // The store names the file at fault (the store, its folder or its lock file) and why.
    return text + "\n" + store::StoreFailureText(status);
}

} // namespace settings
