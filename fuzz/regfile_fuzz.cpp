// krreg's export of arbitrary names and values: either it refuses, or the file, read the way
// regedit reads it and as krreg's import reads it, holds exactly the keys and values it was
// given: no key or value more, none less, none changed. The input's own bytes go through the
// import's reader too, which must give changes or a fault with its place, and nothing else.
//
//   build-fuzz/fuzz/regfile_fuzz -max_total_time=600 build-fuzz/corpus/regfile
#include "tests/support/RegFileReader.h"
#include "tools/krreg/RegFile.h"
#include "tools/krreg/RegImport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace
{

std::string upper(std::string text)
{
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// What regedit reads back for a text: decoded as the export decodes it, without a final NUL.
std::string readBack(const std::string &bytes)
{
    std::u16string wide = krreg::toUtf16(bytes);
    std::string le;
    for (char16_t c : wide)
        le += {char(c & 0xFF), char(c >> 8)};
    return regfile::withoutFinalNul(regfile::utf8OfUtf16(le));
}

// What an import of the file makes of the keys, as regfile::read gives them.
regfile::Keys imported(const std::vector<krreg::Change> &changes)
{
    regfile::Keys keys;
    std::map<std::string, regfile::Entry> *current = nullptr;
    for (const krreg::Change &change : changes) {
        if (change.kind != krreg::Change::Kind::SetValue) {
            current =
                change.kind == krreg::Change::Kind::CreateKey ? &keys[change.key.full()] : nullptr;
            continue;
        }
        bool text = change.type == 1 || change.type == 2 || change.type == 7;
        (*current)[change.name] = {change.type,
                                   text ? regfile::withoutFinalNul(change.data) : change.data};
    }
    return keys;
}

// Any bytes: changes, or a fault at a place of the file.
void readAnyBytes(const std::uint8_t *data, std::size_t size)
{
    krreg::ParsedRegFile parsed =
        krreg::parseRegFile(std::string(reinterpret_cast<const char *>(data), size));
    if (parsed.error && (parsed.error->line == 0 || parsed.error->column == 0 ||
                         parsed.error->message.empty() || !parsed.changes.empty())) {
        std::fprintf(stderr, "a fault without its place, or with changes\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    readAnyBytes(data, size);
    FuzzedDataProvider input(data, size);
    std::vector<krreg::ExportKey> keys;
    std::set<std::string> paths;
    regfile::Keys expected;
    const int keyCount = input.ConsumeIntegralInRange(1, 4);
    for (int k = 0; k < keyCount; ++k) {
        // A key as the store holds it: levels that are not empty and hold no backslash.
        std::string path = "HKEY_CURRENT_USER\\Software";
        const int levels = input.ConsumeIntegralInRange(0, 2);
        for (int l = 0; l < levels; ++l) {
            std::string level = input.ConsumeRandomLengthString(300);
            std::erase(level, '\\');
            std::erase(level, '\0');
            if (!level.empty())
                path += "\\" + level;
        }
        if (!paths.insert(upper(path)).second)
            continue;
        krreg::ExportKey key{path, {}};
        std::set<std::string> names;
        auto &values = expected[path];
        const int valueCount = input.ConsumeIntegralInRange(0, 4);
        for (int v = 0; v < valueCount; ++v) {
            std::string name = input.ConsumeRandomLengthString(100);
            std::erase(name, '\0');
            static const std::uint32_t types[] = {0, 1, 2, 3, 4, 7, 11, 0x20000};
            const std::uint32_t type = types[input.ConsumeIntegralInRange<std::size_t>(0, 7)];
            std::string bytes = input.ConsumeRandomLengthString(200);
            if (!names.insert(upper(name)).second)
                continue;
            key.values.push_back({name, type, bytes});
            bool text = type == 1 || type == 2 || type == 7;
            values[name] = {type, text ? readBack(bytes) : bytes};
        }
        keys.push_back(std::move(key));
    }

    krreg::RegText text = krreg::regText(keys);
    if (!text.refusal.empty())
        return 0;
    const std::string bytes = krreg::regFileBytes(text.text);
    const auto read = regfile::read(bytes);
    if (!read || !(*read == expected)) {
        std::fprintf(stderr, "the file does not carry exactly what it was given\n");
        std::abort();
    }
    krreg::ParsedRegFile parsed = krreg::parseRegFile(bytes);
    if (parsed.error || !(imported(parsed.changes) == expected)) {
        std::fprintf(stderr, "an import of the file does not give what it was given\n");
        std::abort();
    }
    return 0;
}
