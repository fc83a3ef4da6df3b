// The store opened on arbitrary bytes: another program's file, a damaged store (patches on a
// real one), either with a journal or log beside it. Whatever the file holds, the registry
// functions return a status; a file that is not the launcher's store keeps every byte, with
// every file beside it; a damaged store of ours is set aside with every byte of it and of the
// files beside it.
//
//   build-fuzz/fuzz/store_fuzz -max_total_time=600 build-fuzz/corpus/store
#include "platform/registry.h"
#include "platform/registry_sqlite.h"
#include "platform/registry_sqlite_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using namespace platform;
namespace fs = std::filesystem;

namespace
{

const char *const kSub = "SOFTWARE\\Halvane Studios\\KestrinRealm";
std::string gFolder, gSeed;

std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::map<std::string, std::string> snapshot()
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(gFolder))
        files[entry.path().filename().string()] = bytesOf(entry.path());
    return files;
}

void put(const std::string &name, const std::string &bytes)
{
    std::ofstream(gFolder + "/" + name, std::ios::binary) << bytes;
}

RegStatus setText(RegKey key, const char *name, const char *text)
{
    return RegSetValueExA(key, name, 0, kRegSz, reinterpret_cast<const unsigned char *>(text),
                          std::uint32_t(std::strlen(text)));
}

// Everything a run of the launcher or the tool may do with the store; the worst status seen.
RegStatus useTheStore()
{
    RegStatus worst = 0;
    RegKey key = 0;
    if (RegStatus status = RegOpenKeyExA(kHkeyLocalMachine, kSub, 0, kKeyRead, &key)) {
        worst = status;
    } else {
        unsigned char data[255];
        char name[64];
        // Reads of a file that opened may give any status: what is checked is what became of
        // the files.
        for (std::uint32_t i = 0; i < 4; ++i) {
            std::uint32_t size = sizeof data, length = sizeof name, type = 0;
            (void)RegQueryValueExA(key, "Graphic", nullptr, &type, data, &size);
            size = sizeof data;
            (void)RegEnumValueA(key, i, name, &length, &type, data, &size);
            length = sizeof name;
            (void)RegEnumKeyExA(key, i, name, &length);
        }
        CloseReadKey(key);
    }
    if (RegStatus status = RegCreateKeyA(kHkeyLocalMachine, kSub, &key)) {
        worst = status;
    } else {
        (void)setText(key, "Graphic", "2"); // as may this write
        (void)RegCloseKey(key);             // and the close that ends it
    }
    return worst;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // tmpfs where there is one: every write of the store is synced.
    std::string pattern =
        (fs::exists("/dev/shm") ? std::string("/dev/shm") : "/tmp") + "/krl-store-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    gFolder = pattern;
    // A real store with the settings key, as the seed that patches damage.
    setenv(kStoreDirVariable, (gFolder + "/seed").c_str(), 1);
    RegKey key = 0;
    if (RegCreateKeyA(kHkeyLocalMachine, kSub, &key) != 0)
        std::abort();
    for (const char *name : {"Graphic", "Server1", "ColorBPP", "MUSIC"})
        if (setText(key, name, "1") != 0)
            std::abort();
    if (RegCloseKey(key) != 0)
        std::abort();
    RegKey sub = 0;
    if (RegCreateKeyA(kHkeyLocalMachine, "SOFTWARE\\Halvane Studios\\KestrinRealm\\Sub", &sub))
        std::abort();
    if (RegCloseKey(sub) != 0)
        std::abort();
    setenv(kStoreDirVariable, gFolder.c_str(), 1);
    useTheStore(); // closes the seed's connection, which folds its log into it
    gSeed = bytesOf(gFolder + "/seed/" + kStoreFileName);
    fs::remove_all(gFolder + "/seed");
    std::atexit([] { fs::remove_all(gFolder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string payload(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string file = payload;
    if (mode & 1) {
        // Patches on the real store: (offset, offset, byte) triplets.
        file = gSeed;
        for (std::size_t i = 0; i + 2 < payload.size(); i += 3) {
            std::size_t at = (std::uint8_t(payload[i]) | std::uint8_t(payload[i + 1]) << 8) * 7;
            file[at % file.size()] = payload[i + 2];
        }
    }
    for (const auto &entry : fs::directory_iterator(gFolder))
        fs::remove(entry.path());
    const std::string path = gFolder + "/" + kStoreFileName;
    put(kStoreFileName, file);
    if (mode & 2)
        put(std::string(kStoreFileName) + "-journal", payload);
    if (mode & 4)
        put(std::string(kStoreFileName) + "-wal", payload);

    const StoreFile judged = judgeStoreFile(path);
    const auto before = snapshot();
    const RegStatus worst = useTheStore();
    // A store's own journal is rolled back into it, as it should be; nothing else is written.
    const bool mustKeep = judged.kind == StoreFileKind::Foreign ||
                          (worst == kErrorBadDb && !judged.hasLog && !(mode & 2) &&
                           judged.kind == StoreFileKind::Ours);
    auto after = snapshot();
    after.erase(std::string(kStoreFileName) + ".lock"); // the lock that creations take turns on
    std::string aside;
    for (const auto &[name, bytes] : after) {
        const std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : name;
        if (name.find(".damaged-") != name.npos && tail != "-wal" && tail != "-shm" &&
            name.find("-journal") == name.npos)
            aside = name;
    }
    if (!aside.empty()) {
        if (judged.kind != StoreFileKind::Ours) {
            std::fprintf(stderr, "a file that is not a store of ours was set aside\n");
            std::abort();
        }
        // What was set aside is what lay there, byte for byte.
        for (const auto &[name, bytes] : before) {
            const std::string moved = aside + name.substr(std::strlen(kStoreFileName));
            if (!after.count(moved) || after[moved] != bytes) {
                std::fprintf(stderr, "%s was not set aside whole\n", name.c_str());
                std::abort();
            }
            after.erase(name);
            after.erase(moved);
        }
        return 0;
    }
    if (mustKeep && after != before) {
        std::fprintf(stderr, "a file that is not a sound store was changed (status %d)\n",
                     worst.code());
        std::abort();
    }
    if (judged.kind == StoreFileKind::Foreign && worst != kErrorBadDb &&
        worst != kErrorAccessDenied) {
        std::fprintf(stderr, "a foreign file gave status %d\n", worst.code());
        std::abort();
    }
    return 0;
}
