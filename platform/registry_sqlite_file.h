#pragma once
// The store's file and folder, judged from their own bytes and owners before SQLite may open the
// file (SQLite rolls a hot journal back into any file it opens, and would write into any
// database), the store's atomic first creation, the set-aside of a damaged store, and the sweep
// of what creations cut short left. Used by registry_sqlite_store.cpp; each concern has a file of
// its own: registry_sqlite_judge.cpp, _create.cpp, _aside.cpp, _sweep.cpp, and
// registry_sqlite_file.cpp for the folder and the lock files that they share.
#include "registry.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace platform
{

// Written into every store's header: SQLite's application id ("KRLS") and the schema version.
constexpr std::uint32_t kStoreApplicationId = 0x4B524C53;
constexpr int kStoreSchemaVersion = 1;

enum class StoreFileKind {
    Missing,    // no file: reads find nothing, the first write creates it
    Unfinished, // an empty file, or an empty database: a first run of an earlier version that
                // was cut short; rebuilt by the next write, never read
    Ours,       // the launcher's store
    Earlier,    // a complete store made before stores carried their id: taken over once
    Foreign,    // anything else: never opened for writing, every byte kept
};

struct StoreFile {
    StoreFileKind kind = StoreFileKind::Missing;
    RegStatus status = kErrorSuccess; // not 0: the file is refused (status to report)
    bool readOnly = false;            // may be read but not written by this process
    bool hasLog = false;              // a non-empty write-ahead log lies beside it
    const char *reason = "";          // why it is refused (storefile.h's reasons), or ""
    dev_t device = 0;
    ino_t inode = 0;
};

// A lock file of this user's own: opened for reading and writing without following a link and
// without blocking (a fifo at its name), made with mode 0600 where it is missing, closed to others
// where it was not, and judged by what was opened (fstat). Other users can then neither take its
// lock nor plant a file in its place. `fd` is -1 when it cannot be had: `reason` then says why
// where what lies at the name is refused (storefile.h: a symbolic link, not a regular file, owned
// by another user); else `error` is the errno of the call named by `call`.
struct OwnLockFile {
    int fd = -1;
    int error = 0;
    const char *call = "";
    const char *reason = "";
};
OwnLockFile openOwnLockFile(const std::string &path);

// 0 when the folder is there and is the user's own, not writable by others; 2 when it is missing
// and `create` is false; 5 for a folder that is not the user's, or cannot be made (the status
// names the folder and why). With `create`, missing folders are made owner-only.
[[nodiscard]] RegStatus checkStoreFolder(const std::string &folder, bool create);

StoreFile judgeStoreFile(const std::string &path);

// Puts a complete, empty store at `path` when there is none or only an unfinished one: built
// beside it under a temporary name, then linked into place whole, under the creation lock so
// that concurrent first runs make one store. 0 also when another process made it meanwhile.
// 170 (naming the lock file) when the lock stays held for 2 s.
[[nodiscard]] RegStatus createStoreFile(const std::string &folder, const std::string &path);

// Removes the temporary names that creations cut short left beside `path` (one may be a second
// name of the store itself), when no other process is creating a store there right now.
void sweepTemporaries(const std::string &folder, const std::string &path);

// Sets the damaged store of ours `judged` at `path` aside, with its -wal, -shm and -journal,
// under the name `path`.damaged-<time> (the files beside it keep their suffixes), leaving the place
// free. Every byte is kept: the files are linked to their new names before the old names go, and an
// aside cut short is finished the next time. 0 also when another process set it aside meanwhile;
// `setAsideAs` is then empty.
[[nodiscard]] RegStatus setAsideDamagedStore(const std::string &folder, const std::string &path,
                                             const StoreFile &judged, std::string *setAsideAs);

// The file lock that serialises first creations and set-asides beside `path`.
std::string creationLockPath(const std::string &path);

// Whether an open database holds exactly the store's tables and indexes.
bool hasStoreSchema(sqlite3 *db);

// The schema and root keys of a new store.
extern const char *const kStoreSchema;

// file: URI for `path` with the given query ("mode=ro", "immutable=1").
std::string sqliteUri(const std::string &path, const char *query);

// What the parts of the store's file share.

// The registry status code for a system error (errno).
std::int32_t systemStatus(int error);

// Whether this process may write `path`: access(W_OK), asked through the system calls of SQLite's
// own file layer (its "unix" VFS), so that the store and SQLite judge one disk alike, whatever
// that layer's calls are.
bool mayWrite(const std::string &path);

// Names that the store's creations and set-asides give files beside the store.
constexpr const char *kTemporaryInfix = ".new-";
constexpr const char *kDamagedInfix = ".damaged-";
// How long a creation or set-aside waits for another process's.
constexpr int kLockPatienceMs = 2000;

// Removes the temporary stores of creations cut short from the folder open as `folder`; only
// while holding the creation lock.
void removeTemporaries(int folder, const std::string &fileName);

// The creation lock: a file of the user's own beside the store (creationLockPath), opened without
// following a link. Not the folder, which other users may be able to open, and so to lock. Taken
// without blocking; while another process holds it (a creation takes milliseconds) it is tried
// again every 20 ms for at most `patienceMs`. A status that fails names the lock file and why,
// where `explain` asks for it.
class CreationLock
{
public:
    CreationLock(const std::string &path, int patienceMs, bool explain = true);
    ~CreationLock();
    CreationLock(const CreationLock &) = delete;
    CreationLock &operator=(const CreationLock &) = delete;
    const RegStatus &status() const { return status_; }

private:
    int fd_ = -1;
    RegStatus status_;
};

} // namespace platform
