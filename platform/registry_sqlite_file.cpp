// Judging the store's file without SQLite first, and making a new store whole. A store is
// recognised by its header: SQLite's magic text, the launcher's application id and the schema
// version, all written before the file gets its name. Stores of an earlier version carry no id;
// they are recognised by their exact schema, looked at through a connection that cannot write.
#include "registry_sqlite_file.h"
#include "registry_sqlite_store.h"

#include <cerrno>
#include <cstring>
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
    const char *query = walMode && hasLog ? "mode=ro" : "immutable=1";
    int rc = sqlite3_open_v2(sqliteUri(path, query).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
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
        if (errno != ENOENT)
            return errno == ENOTDIR ? kErrorAccessDenied : systemStatus(errno);
        if (!create)
            return kErrorFileNotFound;
        if (RegStatus status = makeFolders(folder))
            return status;
        if (stat(folder.c_str(), &info) != 0)
            return systemStatus(errno);
    }
    // Whoever may write the folder may swap the store under the launcher.
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)))
        return kErrorAccessDenied;
    return kErrorSuccess;
}

StoreFile judgeStoreFile(const std::string &path)
{
    StoreFile file;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) {
            file.kind = StoreFileKind::Foreign;
            file.status = systemStatus(errno); // a symbolic link gives ELOOP: refused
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
        return file;
    }
    if (info.st_uid != geteuid()) {
        file.status = kErrorAccessDenied;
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
    if (got < long(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0)
        return file;
    std::uint32_t id = bigEndian(header + 68), version = bigEndian(header + 60);
    if (id == kStoreApplicationId) {
        // A store of a later version is left to that version.
        if (version == std::uint32_t(kStoreSchemaVersion)) {
            file.kind = StoreFileKind::Ours;
            file.status = kErrorSuccess;
        }
        return file;
    }
    if (id != 0 || version != 0)
        return file;
    file.kind = judgeWithoutId(path, header[18] == 2, file.hasLog, sizeOf(path + "-journal") > 0);
    if (file.kind != StoreFileKind::Foreign)
        file.status = kErrorSuccess;
    return file;
}

RegStatus createStoreFile(const std::string &folder, const std::string &path)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return systemStatus(errno);
    RegStatus status = flock(fd, LOCK_EX) == 0 ? createLocked(fd, path) : systemStatus(errno);
    close(fd); // and with it the lock
    return status;
}

bool hasStoreSchema(sqlite3 *db)
{
    std::optional<SchemaRows> rows = schemaOf(db);
    return rows && *rows == referenceSchema();
}

} // namespace platform
