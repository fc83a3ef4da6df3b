// WriteKeyValue and ReadKeyValue as the launcher calls them (open, act, close), against the same
// work done with one bare SQLite statement on the same file, with full durability.
#include "Harness.h"
#include "bench/StoreSetUp.h"
#include "handover/HandOver.h"
#include "launch/ClientKey.h"
#include "launch/ClientStart.h"
#include "launch/StoreKey.h"
#include "platform/registry_sqlite.h"
#include "platform/registrytransaction.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tools/krreg/RegFile.h"
#include "tools/krreg/RegImport.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Times the launcher's store calls against bare SQLite statements on one file, then times bulk
// passes over keys of growing size. main points the store variable at a new temporary folder
// before the first store call, fills the store and runs the timed steps one after another, so the
// bare statements work on the key that the launcher's calls made. The growth part redirects that
// same variable to a separate store for each size, so it comes after everything that needs the
// first store.
const std::string kGameSubKey = "SOFTWARE\\Halvane Studios\\KestrinRealm";

// A value of each registry type in turn, `count` in all, with data of the lengths a client keeps.
platform::RegValues typedValues(int count)
{
    using namespace std::string_literals;
    const std::pair<std::uint32_t, std::string> kinds[] = {
        {platform::kRegSz, "a text of some length"},
        {platform::kRegExpandSz, "%USERPROFILE%\\Saved Games\0"s},
        {platform::kRegMultiSz, "first\0second\0\0"s},
        {platform::kRegDword, "\x01\x00\x00\x00"s},
        {platform::kRegQword, "\x01\x00\x00\x00\x02\x00\x00\x00"s},
        {platform::kRegBinary, std::string(24, '\xa5')},
        {platform::kRegNone, "\x00\x01"s},
    };
    platform::RegValues values;
    values.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto &[type, data] = kinds[i % std::size(kinds)];
        values.push_back({"Value" + std::to_string(1000000 + i), type, data});
    }
    return values;
}

// Export, hand-over and hand-back with `count` values of every type in the game key, each in a
// store of its own. The cost per value should stay flat as the key grows: each is one pass over
// the key (the hand-back two: the game key and the last hand-back kept beside it).
void listingGrowth(const std::string &folder)
{
    std::printf("\n%-8s %12s %12s %12s %14s %14s %14s\n", "values", "export ms", "hand-over ms",
                "hand-back ms", "export us/val", "hand-over us", "hand-back us");
    for (int count : {1000, 10000, 100000}) {
        const std::string store = folder + "/growth" + std::to_string(count);
        std::filesystem::create_directory(store);
        setenv(platform::kStoreDirVariable, store.c_str(), 1);
        winebridge::HandBack typed{"/bench/prefix", winebridge::KeyTree{{"", {}}}};
        for (const platform::RegValue &value : typedValues(count))
            typed.key->front().values.push_back({value.name, value.type, value.data});
        requireStored(launch::mirrorHandBack(typed), "the typed key");
        const int runs = count >= 100000 ? 3 : 7;
        std::size_t exported = 0, handed = 0;
        Timing exportTime = timeSteps(runs, [&](int) {
            krreg::Tree tree =
                krreg::readTree({platform::kHkeyLocalMachine, "HKEY_LOCAL_MACHINE", kGameSubKey});
            exported = krreg::regFileBytes(krreg::regText(tree.keys).text).size();
        });
        Timing handOver = timeSteps(runs, [&](int) {
            handed = launch::handOverMessage("VKR.exe", 3, "/games", "/state/hand-back",
                                             launch::readClientKey(typed.prefix))
                         .size();
        });
        // Each run's hand-back changes every value, as a client that rewrote them all would.
        winebridge::HandBack changed = typed;
        for (winebridge::Value &value : changed.key->front().values)
            value.data += '!';
        const std::string handBack = winebridge::encode(changed);
        Timing handBackTime = timeSteps(runs, [&](int) {
            std::ofstream(launch::handBackFilePath(), std::ios::binary) << handBack;
            launch::TakeInHandedBackSettings();
        });
        if (exported == 0 || handed == 0)
            std::printf("(nothing listed)\n");
        std::printf("%-8d %12.1f %12.1f %12.1f %14.2f %14.2f %14.2f\n", count, exportTime.median,
                    handOver.median, handBackTime.median, exportTime.median * 1000 / count,
                    handOver.median * 1000 / count, handBackTime.median * 1000 / count);
    }
}

// A key of 100k values of every type: set in one transaction (as an import sets them), listed
// whole with their types (the hand-over's listing), exported, and read whole by the launcher,
// which passes over what is no text.
void typedKey(const std::string &folder)
{
    const int count = 100000, runs = 3;
    const std::string store = folder + "/typed";
    std::filesystem::create_directory(store);
    setenv(platform::kStoreDirVariable, store.c_str(), 1);
    const platform::RegValues values = typedValues(count);
    Timing set = timeSteps(runs, [&](int) {
        requireStored(
            platform::RegSetValues(platform::kHkeyLocalMachine, kGameSubKey.c_str(), values),
            "setting the typed values");
    });
    std::size_t listed = 0, exported = 0, texts = 0, others = 0;
    Timing list = timeSteps(runs, [&](int) {
        std::optional<winebridge::KeyTree> tree;
        requireStored(launch::readStoreKey(tree), "listing the key whole");
        listed = tree->front().values.size();
    });
    Timing exportTime = timeSteps(runs, [&](int) {
        krreg::Tree tree =
            krreg::readTree({platform::kHkeyLocalMachine, "HKEY_LOCAL_MACHINE", kGameSubKey});
        exported = krreg::regFileBytes(krreg::regText(tree.keys).text).size();
    });
    Timing textsOnly = timeSteps(runs, [&](int) {
        std::string path = settings::GameKeyPath;
        std::vector<std::pair<std::string, std::string>> read;
        requireStored(Reg::ReadKeyValues(path, read, &others), "reading the key whole");
        texts = read.size();
    });
    std::printf("\na key of %d values of 7 types (%zu listed, %zu texts and %zu others read, "
                "%zu bytes exported)\n",
                count, listed, texts, others, exported);
    report("set in one transaction", set);
    report("listed whole, as the hand-over lists it", list);
    report("exported (krreg export)", exportTime);
    report("read whole by the launcher (texts only)", textsOnly);
}

// krreg's import of a key of `count` values of every type, into a store of its own each time:
// reading the file, and making its changes in one transaction. Linear in the values.
void importGrowth(const std::string &folder)
{
    std::printf("\n%-8s %12s %12s %14s\n", "values", "read ms", "import ms", "import us/val");
    for (int count : {1000, 10000, 100000}) {
        krreg::ExportKey key{"HKEY_LOCAL_MACHINE\\" + kGameSubKey, {}};
        for (const platform::RegValue &value : typedValues(count))
            key.values.push_back({value.name, value.type, value.data});
        const std::string file = krreg::regFileBytes(krreg::regText({key}).text);
        krreg::ParsedRegFile parsed;
        Timing read = timeSteps(3, [&](int) { parsed = krreg::parseRegFile(file); });
        Timing import = timeSteps(3, [&](int run) {
            const std::string store =
                folder + "/import" + std::to_string(count) + "-" + std::to_string(run);
            std::filesystem::create_directory(store);
            setenv(platform::kStoreDirVariable, store.c_str(), 1);
            if (platform::RegInOneTransaction([&] { return krreg::applyChanges(parsed.changes); }))
                std::printf("(the import failed)\n");
        });
        if (parsed.error || parsed.changes.size() != std::size_t(count) + 1)
            std::printf("(the file was not read whole)\n");
        std::printf("%-8d %12.1f %12.1f %14.2f\n", count, read.median, import.median,
                    (read.median + import.median) * 1000 / count);
    }
}

} // namespace

int main()
{
    std::string folder = (std::filesystem::temp_directory_path() / "krl-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    setenv(platform::kStoreDirVariable, folder.c_str(), 1);
    std::string path = settings::GameKeyPath;
    requireStored(Reg::CreateKeyPath(path), "creating the key");
    requireStored(settings::GameKey().fillFirstRun(), "the first-run fill");
    const int writes = 400, reads = 4000;

    Timing regWrite = timeSteps(writes, [](int i) {
        std::string p = settings::GameKeyPath;
        requireStored(Reg::WriteKeyValue(p, "Graphic", std::to_string(i % 4)), "a write");
    });
    Timing regRead = timeSteps(reads, [](int) {
        std::string p = settings::GameKeyPath;
        requireStored(Reg::ReadKeyValue(p, "Graphic").status(), "a read");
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
        requireStored(Reg::ReadKeyValue(p, "Graphic").status(), "a first read");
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
    listingGrowth(folder);
    typedKey(folder);
    importGrowth(folder);
    std::filesystem::remove_all(folder);
    return 0;
}
