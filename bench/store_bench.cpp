// WriteKeyValue and ReadKeyValue as the launcher calls them (open, act, close), against the same
// work done with one bare SQLite statement on the same file, with full durability.
#include "Harness.h"
#include "platform/registry_sqlite.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main()
{
    std::string folder = (std::filesystem::temp_directory_path() / "krl-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    setenv(platform::kStoreDirVariable, folder.c_str(), 1);
    std::string path = settings::GameKeyPath;
    Reg::CreateKeyPath(path);
    settings::FirstRunFill();
    const int writes = 400, reads = 4000;

    Timing regWrite = timeSteps(writes, [](int i) {
        std::string p = settings::GameKeyPath;
        Reg::WriteKeyValue(p, "Graphic", std::to_string(i % 4));
    });
    Timing regRead = timeSteps(reads, [](int) {
        std::string p = settings::GameKeyPath;
        Reg::ReadKeyValue(p, "Graphic");
    });

    sqlite3 *db = nullptr;
    sqlite3_open(platform::registryStorePath().c_str(), &db);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_int64 key = 0;
    sqlite3_stmt *find = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id FROM keys WHERE path='SOFTWARE\\Halvane Studios\\KestrinRealm'",
                       -1, &find, nullptr);
    if (sqlite3_step(find) == SQLITE_ROW)
        key = sqlite3_column_int64(find, 0);
    sqlite3_finalize(find);
    sqlite3_stmt *set = nullptr, *get = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO vals(key, name, type, data) VALUES (?1, 'Graphic', 1, ?2) "
                       "ON CONFLICT(key, name) DO UPDATE SET data=excluded.data",
                       -1, &set, nullptr);
    sqlite3_prepare_v2(db, "SELECT data FROM vals WHERE key=?1 AND name='Graphic'", -1, &get,
                       nullptr);
    Timing bareWrite = timeSteps(writes, [&](int i) {
        std::string text = std::to_string(i % 4);
        sqlite3_bind_int64(set, 1, key);
        sqlite3_bind_blob(set, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(set);
        sqlite3_reset(set);
    });
    Timing bareRead = timeSteps(reads, [&](int) {
        sqlite3_bind_int64(get, 1, key);
        sqlite3_step(get);
        sqlite3_reset(get);
    });
    sqlite3_finalize(set);
    sqlite3_finalize(get);
    sqlite3_close(db);

    // The first look at the store in a process: the header, the full check, the schema. Every
    // other read alternates the folder's spelling, so that each one connects anew.
    const std::string spellings[] = {folder, folder + "/"};
    Timing firstRead = timeSteps(400, [&spellings](int i) {
        setenv(platform::kStoreDirVariable, spellings[i % 2].c_str(), 1);
        std::string p = settings::GameKeyPath;
        Reg::ReadKeyValue(p, "Graphic");
    });
    // The two checks by themselves, on the same file.
    sqlite3 *check = nullptr;
    sqlite3_open(platform::registryStorePath().c_str(), &check);
    auto pragma = [&check](const char *sql) {
        return timeSteps(
            400, [&check, sql](int) { sqlite3_exec(check, sql, nullptr, nullptr, nullptr); });
    };
    Timing quick = pragma("PRAGMA quick_check"), full = pragma("PRAGMA integrity_check(1)");
    sqlite3_close(check);

    report("WriteKeyValue (open, set, close)", regWrite);
    report("bare statement: one upsert", bareWrite);
    report("ReadKeyValue (open, query, close)", regRead);
    report("bare statement: one select", bareRead);
    std::printf(
        "ratio write %.2f   ratio read %.2f   (target: within 1.5; write p99 under 16 ms)\n",
        regWrite.median / bareWrite.median, regRead.median / bareRead.median);
    std::printf("read times in microseconds: Reg %.2f, bare %.2f\n", regRead.median * 1000,
                bareRead.median * 1000);
    report("first read in a process (judge, full check)", firstRead);
    report("PRAGMA quick_check alone", quick);
    report("PRAGMA integrity_check alone", full);
    std::filesystem::remove_all(folder);
    return 0;
}
