/*
 * Puts a store failure into one sentence by joining a subject, which names the file at fault, to a
 * predicate, which says what is wrong with it. StoreFailureText picks both from the status and the
 * store's path, with separate wording when there is no store file. TakeSetAsideNotice works
 * independently and words a recovery that the platform layer reports.
 */
#include "StoreProblems.h"

#include "platform/storefile.h"

#include <string_view>

using namespace platform;

namespace store
{
namespace
{

std::string quoted(const std::string &file)
{
    return '"' + file + '"';
}

// What `file` is to the store, as the subject of a sentence.
std::string subject(const std::string &file, const std::string &store)
{
    // What is neither the store's path nor a longer path beginning with it counts as the folder:
    // for a store "/a/s", "/a/s-x" is called the lock file and "/a" the folder.
    if (file == store)
        return "The settings store " + quoted(file);
    if (file.size() > store.size() && file.compare(0, store.size(), store) == 0)
        return "The settings store's lock file " + quoted(file);
    return "The settings store's folder " + quoted(file);
}

std::string predicate(std::int32_t status, std::string_view reason)
{
    if (reason == kReasonLockHeld)
        return "is held by another process; try again once it has ended";
    // Never moved by the launcher (it may be another program's), so the player is told how to
    // start afresh, and that nothing of it is lost.
    if (reason == kReasonNotAStore || (reason.empty() && status == kErrorBadDb))
        return "is damaged or is not a settings store, and is left as it is. To start afresh, "
               "move it away, to another name or folder: a new store is then made, with the "
               "game's settings at their defaults, and the file moved keeps all that it holds";
    if (reason == kReasonDiskFull || (reason.empty() && status == kErrorDiskFull))
        return "cannot be written: there is not enough space on the disk";
    // Must follow the reasons that have their own wording, which it would otherwise swallow. A
    // reason has to read on from "it is", as "a symbolic link" does.
    if (!reason.empty())
        return "is refused: it is " + std::string(reason);
    // Reached only without a reason, so the code alone decides.
    switch (status) {
    case kErrorAccessDenied:
        return "cannot be written: access is denied";
    case kErrorBusy:
        return "is busy: another program keeps it locked";
    case kErrorOutOfMemory:
    case kErrorNotEnoughMemory:
        return "cannot be used: out of memory";
    default:
        return "reported status " + std::to_string(status);
    }
}

} // namespace

std::string StoreFailureText(const RegStatus &status)
{
    const std::string store = storeFilePath();
    if (store.empty())
        return status.reason() == std::string_view(kReasonNoHome)
                   ? "There is no settings store: neither XDG_DATA_HOME nor HOME names an "
                     "absolute folder."
                   : "The system registry reported status " + std::to_string(status) + ".";
    if (!status.file().empty())
        return subject(status.file(), store) + ' ' + predicate(status, status.reason()) + '.';
    // With no file named, the store itself is the subject.
    return subject(store, store) + ' ' + predicate(status, "") + '.';
}

std::optional<std::string> TakeSetAsideNotice()
{
    std::optional<StoreSetAside> aside = takeStoreSetAside();
    if (!aside)
        return std::nullopt;
    return "The settings store " + quoted(aside->damagedFile) +
           " was damaged. It has been kept, unchanged, as " + quoted(aside->setAsideAs) +
           ", and a new store is made in its place.";
}

} // namespace store
