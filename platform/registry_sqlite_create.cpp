// Making a new store whole: built beside its place under a temporary name, with the schema, the
// root keys, the id and the version, and then given its name in one step, under the creation lock.
#include "registry_sqlite_file.h"
#include "registry_sqlite_store.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{
namespace
{

// A complete, empty store in `file`: the schema, the root keys, the id and the version in one
// transaction, then WAL, whose switch is written into the header too.
RegStatus buildStore(const std::string &file)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const std::string sql = "PRAGMA synchronous=FULL; BEGIN; " + std::string(kStoreSchema) +
                            "PRAGMA application_id=" + std::to_string(kStoreApplicationId) +
                            "; PRAGMA user_version=" + std::to_string(kStoreSchemaVersion) +
                            "; COMMIT; PRAGMA journal_mode=WAL;";
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    std::int32_t status = statusOf(rc, db ? sqlite3_system_errno(db) : 0);
    // The last connection's close folds the log into the file and removes it.
    if (sqlite3_close(db) != SQLITE_OK && status == kErrorSuccess)
        status = kErrorIoFailed;
    return status;
}

// Gives the store built as `temporary` its name `path`, in the folder open as `folder`.
RegStatus putInPlace(int folder, const std::string &temporary, const std::string &path,
                     bool replace)
{
    // A log or journal of the file that was there must never be applied to the new one.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        unlink((path + suffix).c_str());
    // Linking never replaces a file; only an unfinished one is replaced.
    int rc =
        replace ? rename(temporary.c_str(), path.c_str()) : link(temporary.c_str(), path.c_str());
    if (rc != 0 && errno != EEXIST)
        return systemStatus(errno);
    if (fsync(folder) != 0)
        return systemStatus(errno);
    return kErrorSuccess;
}

RegStatus createLocked(int folder, const std::string &path)
{
    StoreFile file = judgeStoreFile(path);
    if (file.kind != StoreFileKind::Missing && file.kind != StoreFileKind::Unfinished)
        return kErrorSuccess; // made meanwhile, or not ours to replace
    const std::string fileName = path.substr(path.rfind('/') + 1);
    removeTemporaries(folder, fileName);
    std::string temporary = path + kTemporaryInfix + "XXXXXX";
    int fd = mkstemp(temporary.data()); // owner-only
    if (fd < 0)
        return systemStatus(errno);
    RegStatus status = buildStore(temporary);
    if (status == kErrorSuccess && fsync(fd) != 0)
        status = systemStatus(errno);
    close(fd);
    if (status == kErrorSuccess)
        status = putInPlace(folder, temporary, path, file.kind != StoreFileKind::Missing);
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        unlink((temporary + suffix).c_str());
    return status;
}

} // namespace

RegStatus createStoreFile(const std::string &folder, const std::string &path)
{
    CreationLock lock(path, kLockPatienceMs);
    if (lock.status())
        return lock.status();
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return systemStatus(errno);
    RegStatus status = createLocked(fd, path);
    close(fd);
    return status;
}

} // namespace platform
