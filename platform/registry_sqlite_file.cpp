// Judging the store's file without SQLite first, and making a new store whole. A store is
// recognised by its header: SQLite's magic text, the launcher's application id and the schema
// version, all written before the file gets its name. Stores of an earlier version carry no id;
// they are recognised by their exact schema, looked at through a connection that cannot write.
#include "registry_sqlite_file.h"
#include "registry_sqlite_store.h"
#include "storefile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace platform
{

const char *const kStoreSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY,
    root INTEGER NOT NULL,
    path TEXT NOT NULL COLLATE NOCASE,
    parent INTEGER,
    name TEXT NOT NULL COLLATE NOCASE,
    UNIQUE(root, path));
CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, name);
CREATE TABLE IF NOT EXISTS vals(
    key INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key, name)) WITHOUT ROWID;
INSERT OR IGNORE INTO keys(id, root, path, parent, name) VALUES
    (1, 2147483648, '', NULL, 'HKEY_CLASSES_ROOT'),
    (2, 2147483649, '', NULL, 'HKEY_CURRENT_USER'),
    (3, 2147483650, '', NULL, 'HKEY_LOCAL_MACHINE'),
    (4, 2147483651, '', NULL, 'HKEY_USERS'),
    (5, 2147483652, '', NULL, 'HKEY_PERFORMANCE_DATA'),
    (6, 2147483653, '', NULL, 'HKEY_CURRENT_CONFIG'),
    (7, 2147483654, '', NULL, 'HKEY_DYN_DATA');
)sql";

namespace
{

constexpr const char *kTemporaryInfix = ".new-";
constexpr const char *kDamagedInfix = ".damaged-";
constexpr const char *kLockSuffix = ".lock";
constexpr int kLockPatienceMs = 2000;

RegStatus systemStatus(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return kErrorFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
        return kErrorAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case ENOMEM:
        return kErrorOutOfMemory;
    default:
        return kErrorIoFailed;
    }
}

// The size of a regular file, -1 when there is none.
off_t sizeOf(const std::string &path)
{
    struct stat info {
    };
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : -1;
}

std::uint32_t bigEndian(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
}

std::string folderOf(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

using SchemaRows = std::vector<std::tuple<std::string, std::string, std::string, std::string>>;

std::optional<SchemaRows> schemaOf(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master "
                           "ORDER BY type, name",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    SchemaRows rows;
    int rc;
    auto text = [&stmt](int column) {
        const unsigned char *value = sqlite3_column_text(stmt, column);
        return std::string(value ? reinterpret_cast<const char *>(value) : "");
    };
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows.emplace_back(text(0), text(1), text(2), text(3));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return rows;
}

// The schema as SQLite records it, made once in memory from kStoreSchema.
const SchemaRows &referenceSchema()
{
    static const SchemaRows rows = [] {
        sqlite3 *db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, kStoreSchema, nullptr, nullptr, nullptr);
        std::optional<SchemaRows> made = schemaOf(db);
        sqlite3_close(db);
        return made.value_or(SchemaRows{});
    }();
    return rows;
}

// A database without the launcher's id: a store of an earlier version, an earlier version's first
// run cut short (no tables), or another program's. Looked at read-only: immutable (no journal is
// ever rolled back, nothing is written) unless its committed state is in a log beside it.
StoreFileKind judgeWithoutId(const std::string &path, bool walMode, bool hasLog, bool hasJournal)
{
    if (hasJournal)
        return StoreFileKind::Foreign; // a hot journal would be rolled back into the file
    sqlite3 *db = nullptr;
    int rc = SQLITE_CANTOPEN;
    if (walMode && hasLog) {
        // Its log is read through an index in this process's memory, so that no shared index is
        // made or changed beside it; while another process has it open, that fails (busy), and
        // the shared index is used as it is. Nothing is written: no journal is there to roll
        // back, and the close folds nothing into the file.
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    if (rc != SQLITE_OK) {
        const char *query = walMode && hasLog ? "mode=ro" : "immutable=1";
        rc = sqlite3_open_v2(sqliteUri(path, query).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    std::optional<SchemaRows> rows = rc == SQLITE_OK ? schemaOf(db) : std::nullopt;
    sqlite3_close(db);
    if (!rows)
        return StoreFileKind::Foreign;
    if (rows->empty())
        return StoreFileKind::Unfinished;
    return *rows == referenceSchema() ? StoreFileKind::Earlier : StoreFileKind::Foreign;
}

RegStatus makeFolders(const std::string &folder)
{
    std::string path = folder + '/';
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return systemStatus(errno);
    return kErrorSuccess;
}

// Temporary stores of creations that were cut short; only one process at a time creates.
void removeTemporaries(int folder, const std::string &fileName)
{
    int copy = dup(folder);
    DIR *entries = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!entries) {
        if (copy >= 0)
            close(copy);
        return;
    }
    const std::string prefix = fileName + kTemporaryInfix;
    while (dirent *entry = readdir(entries))
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            unlinkat(folder, entry->d_name, 0);
    closedir(entries);
}

// The creation lock: a file of the user's own beside the store, opened without following a
// link. Not the folder, which other users may be able to open, and so to lock. Taken without
// blocking; while another process holds it (a creation takes milliseconds) it is tried again
// every 20 ms for at most `patienceMs`.
class CreationLock
{
public:
    CreationLock(const std::string &path, int patienceMs, bool note = true)
    {
        const std::string file = creationLockPath(path);
        const OwnLockFile own = openOwnLockFile(file);
        fd_ = own.fd;
        if (fd_ < 0) {
            status_ = own.error ? systemStatus(own.error) : kErrorAccessDenied;
            if (note && (own.error == 0 || std::strcmp(own.call, "fchmod") != 0))
                noteRefusal(status_, file, own.reason);
            return;
        }
        for (int waited = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += 20) {
            if (errno != EWOULDBLOCK || waited >= patienceMs) {
                status_ = errno == EWOULDBLOCK ? kErrorBusy : systemStatus(errno);
                if (note)
                    noteRefusal(status_, file, errno == EWOULDBLOCK ? kReasonLockHeld : "");
                return;
            }
            usleep(20000);
        }
    }
    ~CreationLock()
    {
        if (fd_ >= 0)
            close(fd_); // and with it the lock
    }
    CreationLock(const CreationLock &) = delete;
    CreationLock &operator=(const CreationLock &) = delete;
    RegStatus status() const { return status_; }

private:
    int fd_ = -1;
    RegStatus status_ = kErrorSuccess;
};

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat one {
    }, two{};
    return lstat(a.c_str(), &one) == 0 && lstat(b.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

// The time in UTC, as in 20261219-001502.
std::string utcStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// The name under which an earlier aside, cut short, linked the store `now`; empty when none.
std::string asideNameOf(const std::string &folder, const std::string &path, const StoreFile &now)
{
    DIR *entries = opendir(folder.c_str());
    if (!entries)
        return {};
    const std::string fileName = path.substr(path.rfind('/') + 1);
    const std::string prefix = fileName + kDamagedInfix;
    std::string found;
    while (dirent *entry = readdir(entries)) {
        const std::string name = entry->d_name;
        struct stat info {
        };
        if (name.compare(0, prefix.size(), prefix) == 0 &&
            lstat((folder + '/' + name).c_str(), &info) == 0 && info.st_dev == now.device &&
            info.st_ino == now.inode) {
            found = folder + '/' + name;
            break;
        }
    }
    closedir(entries);
    return found;
}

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
    RegStatus status = statusOf(rc, db ? sqlite3_system_errno(db) : 0);
    // The last connection's close folds the log into the file and removes it.
    if (sqlite3_close(db) != SQLITE_OK && status == kErrorSuccess)
        status = kErrorIoFailed;
    return status;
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
    if (status == kErrorSuccess) {
        // A log or journal of the file that was there must never be applied to the new one.
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            unlink((path + suffix).c_str());
        // Linking never replaces a file; only an unfinished one is replaced.
        int rc = file.kind == StoreFileKind::Missing ? link(temporary.c_str(), path.c_str())
                                                     : rename(temporary.c_str(), path.c_str());
        if (rc != 0 && errno != EEXIST)
            status = systemStatus(errno);
        else if (fsync(folder) != 0)
            status = systemStatus(errno);
    }
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        unlink((temporary + suffix).c_str());
    return status;
}

} // namespace

std::string sqliteUri(const std::string &path, const char *query)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c))
            uri += char(c);
        else
            uri += {'%', digits[c >> 4], digits[c & 15]};
    }
    return uri + '?' + query;
}

RegStatus checkStoreFolder(const std::string &folder, bool create)
{
    struct stat info {
    };
    if (stat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            RegStatus status = errno == ENOTDIR ? kErrorAccessDenied : systemStatus(errno);
            noteRefusal(status, folder, errno == ENOTDIR ? kReasonNotAFolder : "");
            return status;
        }
        if (!create)
            return kErrorFileNotFound;
        if (RegStatus status = makeFolders(folder)) {
            noteRefusal(status, folder);
            return status;
        }
        if (stat(folder.c_str(), &info) != 0) {
            noteRefusal(systemStatus(errno), folder);
            return systemStatus(errno);
        }
    }
    // Whoever may write the folder may swap the store under the launcher.
    const char *reason = !S_ISDIR(info.st_mode)               ? kReasonNotAFolder
                         : info.st_uid != geteuid()           ? kReasonOtherOwner
                         : info.st_mode & (S_IWGRP | S_IWOTH) ? kReasonWritableByOthers
                                                              : nullptr;
    if (reason) {
        noteRefusal(kErrorAccessDenied, folder, reason);
        return kErrorAccessDenied;
    }
    return kErrorSuccess;
}

OwnLockFile openOwnLockFile(const std::string &path)
{
    OwnLockFile own;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info {
    };
    own.call = fd < 0 ? "open" : "fstat";
    if (fd < 0 && errno == ELOOP) {
        own.reason = kReasonSymbolicLink;
    } else if (fd < 0 && (errno == EISDIR || errno == ENXIO)) {
        own.reason = kReasonNotRegular; // a folder; a socket
    } else if (fd < 0 || fstat(fd, &info) != 0) {
        own.error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        own.reason = kReasonNotRegular;
    } else if (info.st_uid != geteuid()) {
        own.reason = kReasonOtherOwner;
    } else if ((info.st_mode & 077) != 0 && fchmod(fd, 0600) != 0) {
        own.call = "fchmod";
        own.error = errno;
    } else {
        own.fd = fd;
        return own;
    }
    if (fd >= 0)
        close(fd);
    return own;
}

StoreFile judgeStoreFile(const std::string &path)
{
    StoreFile file;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) {
            file.kind = StoreFileKind::Foreign;
            file.status = systemStatus(errno); // a symbolic link gives ELOOP: refused
            if (errno == ELOOP)
                file.reason = kReasonSymbolicLink;
        }
        return file;
    }
    struct stat info {
    };
    unsigned char header[100];
    ssize_t got = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        got = pread(fd, header, sizeof header, 0);
    close(fd);
    file.kind = StoreFileKind::Foreign;
    file.device = info.st_dev;
    file.inode = info.st_ino;
    if (!S_ISREG(info.st_mode) || got < 0) {
        file.status = got < 0 && S_ISREG(info.st_mode) ? kErrorIoFailed : kErrorBadDb;
        file.reason = got < 0 && S_ISREG(info.st_mode) ? "" : kReasonNotAStore;
        return file;
    }
    if (info.st_uid != geteuid()) {
        file.status = kErrorAccessDenied;
        file.reason = kReasonOtherOwner;
        return file;
    }
    file.readOnly = access(path.c_str(), W_OK) != 0 || access(folderOf(path).c_str(), W_OK) != 0;
    file.hasLog = sizeOf(path + "-wal") > 0;
    if (info.st_size == 0) {
        // Nothing was ever committed to it, whatever lies beside it.
        file.kind = StoreFileKind::Unfinished;
        return file;
    }
    file.status = kErrorBadDb;
    file.reason = kReasonNotAStore;
    if (got < long(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0)
        return file;
    std::uint32_t id = bigEndian(header + 68), version = bigEndian(header + 60);
    if (id == kStoreApplicationId) {
        // A store of a later version is left to that version.
        if (version == std::uint32_t(kStoreSchemaVersion)) {
            file.kind = StoreFileKind::Ours;
            file.status = kErrorSuccess;
            file.reason = "";
        }
        return file;
    }
    if (id != 0 || version != 0)
        return file;
    file.kind = judgeWithoutId(path, header[18] == 2, file.hasLog, sizeOf(path + "-journal") > 0);
    if (file.kind != StoreFileKind::Foreign) {
        file.status = kErrorSuccess;
        file.reason = "";
    }
    return file;
}

std::string creationLockPath(const std::string &path)
{
    return path + kLockSuffix;
}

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

void sweepTemporaries(const std::string &folder, const std::string &path)
{
    // Looked for first, so that the lock file is made only where there is something to sweep.
    DIR *entries = opendir(folder.c_str());
    if (!entries)
        return;
    const std::string prefix = path.substr(path.rfind('/') + 1) + kTemporaryInfix;
    bool found = false;
    while (dirent *entry = readdir(entries))
        found = found || std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0;
    closedir(entries);
    if (!found)
        return;
    // Whoever holds the lock may be building a store under such a name right now.
    CreationLock lock(path, 0, false);
    if (lock.status())
        return;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    removeTemporaries(fd, path.substr(path.rfind('/') + 1));
    close(fd);
}

RegStatus setAsideDamagedStore(const std::string &folder, const std::string &path,
                               const StoreFile &judged, std::string *setAsideAs)
{
    setAsideAs->clear();
    CreationLock lock(path, kLockPatienceMs);
    if (lock.status())
        return lock.status();
    StoreFile now = judgeStoreFile(path);
    if (now.kind != StoreFileKind::Ours || now.device != judged.device || now.inode != judged.inode)
        return kErrorSuccess; // set aside by another process, which may have made a new one
    // An aside that was cut short has linked the store to its new name already.
    const std::string prefix = path + kDamagedInfix;
    std::string aside = asideNameOf(folder, path, now);
    for (int n = 0; aside.empty(); ++n) {
        std::string name = prefix + utcStamp() + (n ? "-" + std::to_string(n) : "");
        if (link(path.c_str(), name.c_str()) == 0)
            aside = name;
        else if (errno != EEXIST)
            return systemStatus(errno);
    }
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const std::string from = path + suffix, to = aside + suffix;
        if (link(from.c_str(), to.c_str()) != 0 && errno != ENOENT &&
            !(errno == EEXIST && sameFile(from, to)))
            return systemStatus(errno);
    }
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
        RegStatus status = systemStatus(errno);
        if (fd >= 0)
            close(fd);
        return status;
    }
    // The store's name first: with it gone, what is left beside it is never applied to the new
    // store (a creation removes it), and its bytes live on under the new names.
    RegStatus status = kErrorSuccess;
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        if (unlink((path + suffix).c_str()) != 0 && errno != ENOENT && !status)
            status = systemStatus(errno);
    if (fsync(fd) != 0 && !status)
        status = systemStatus(errno);
    close(fd);
    *setAsideAs = aside;
    return status;
}

bool hasStoreSchema(sqlite3 *db)
{
    std::optional<SchemaRows> rows = schemaOf(db);
    return rows && *rows == referenceSchema();
}

} // namespace platform
