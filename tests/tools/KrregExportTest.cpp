// What krreg's export writes: a .reg file that carries every key and value exactly, or nothing.
// Checked by reading the file as regedit reads it, and by importing it into Wine and exporting
// it back with Wine's own regedit.
#include "platform/registry.h"
#include "tests/support/RegFileReader.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"
#include "tests/tools/KrregRun.h"
#include "tools/krreg/RegFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

// The same key twice: without its root for the registry functions, in full for krreg and for the
// paths in regfile::Keys. Change both together.
const std::string kSub = "Software\\KrlExportTest";
const QString kKey = "HKEY_CURRENT_USER\\Software\\KrlExportTest";

void setValue(const std::string &subKey, const std::string &name, std::uint32_t type,
              const std::string &data)
{
    RegKey key = 0;
    ASSERT_EQ(RegCreateKeyA(kHkeyCurrentUser, subKey.c_str(), &key), 0) << subKey;
    // The data goes in at exactly its length, without a final NUL, so a text can hold a NUL inside
    // and a number can be given as raw bytes.
    ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type,
                             reinterpret_cast<const unsigned char *>(data.data()),
                             std::uint32_t(data.size())),
              0);
    ASSERT_EQ(RegCloseKey(key), 0);
}

// The keys and values an import of the export must create: the store's, texts as UTF-8 without
// a final NUL.
regfile::Keys storeTree()
{
    krreg::Tree tree = krreg::readTree(*krreg::parseKey(kKey.toStdString()));
    EXPECT_EQ(tree.status, 0);
    regfile::Keys keys;
    for (const krreg::ExportKey &key : tree.keys) {
        // Made even for a key without values, so that the levels on the way to a deeper key count
        // as well: a\b\c brings a and a\b with it.
        auto &values = keys[key.path];
        for (const krreg::Value &value : key.values) {
            // REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ; data of the other types is compared byte for
            // byte.
            bool text = value.type == 1 || value.type == 2 || value.type == 7;
            values[value.name] = {value.type,
                                  text ? regfile::withoutFinalNul(value.data) : value.data};
        }
    }
    return keys;
}

std::string fileBytes(const QString &path)
{
    return storetest::fileBytes(path.toStdString());
}

TEST(KrregUtf8Test, OnlyWellFormedUtf8IsDecodedAsUtf8)
{
    // lenient is what toUtf16 gives when it is not strict: in a text that is not well-formed UTF-8
    // each byte becomes the character of the same number, so C0 AF gives U+00C0 U+00AF and not
    // '/'.
    const struct {
        std::string bytes;
        bool wellFormed;
        std::u16string lenient;
    } cases[] = {
        {"caf\xC3\xA9", true, u"caf\u00E9"},
        {"\xF0\x9F\x98\x80", true, u"\U0001F600"},
        {"\xEF\xBF\xBF", true, u"\uFFFF"},
        {"\xC0\xAF", false, u"\u00C0\u00AF"},           // overlong '/'
        {"\xC1\xBF", false, u"\u00C1\u00BF"},           // overlong
        {"\xE0\x80\xAF", false, u"\u00E0\u0080\u00AF"}, // overlong '/'
        {"\xF0\x80\x80\xAF", false, u"\u00F0\u0080\u0080\u00AF"},
        {"\xED\xA0\x80", false, u"\u00ED\u00A0\u0080"}, // a lone surrogate
        {"\xED\xBF\xBF", false, u"\u00ED\u00BF\u00BF"},
        {"\xF4\x90\x80\x80", false, u"\u00F4\u0090\u0080\u0080"}, // past U+10FFFF
        {"\xF5\x80\x80\x80", false, u"\u00F5\u0080\u0080\u0080"},
        {"a\xE2\x82", false, u"a\u00E2\u0082"}, // cut short
        {"\x80", false, u"\u0080"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        std::u16string strict;
        EXPECT_EQ(krreg::toUtf16(c.bytes, strict, true), c.wellFormed);
        EXPECT_TRUE(krreg::toUtf16(c.bytes) == c.lenient);
        EXPECT_EQ(krreg::toUtf16(c.bytes).find(u'\0'), std::u16string::npos);
    }
}

class KrregExportTest : public ::testing::Test
{
protected:
    StoreSandbox sandbox;
    QTemporaryDir out;
};

TEST_F(KrregExportTest, WhatAFileCannotCarryIsRefusedWhole)
{
    // An empty subKey puts the value into the exported key itself, and data stays "data" where a
    // row gives none. A line break would start a new line in the file, where the rest reads as a
    // key heading. The two long names are one past the limits of 255 and 16383 characters.
    const struct {
        const char *name;
        std::string subKey, valueName, data = "data";
    } cases[] = {
        {"a key name with a line feed", "x\n[HKEY_CURRENT_USER", "v"},
        {"a key name with a carriage return", "x\r[HKEY_CURRENT_USER", "v"},
        {"a value name with a line break", "", "Evil\"=\"payload\"\r\n[HKEY_CURRENT_USER"},
        {"a key name that is no UTF-8", "over\xC0\xAFlong", "v"},
        {"a value name with a surrogate", "", "half\xED\xA0\x80"},
        {"a key name longer than the registry holds", std::string(256, 'k'), "v"},
        {"a value name longer than the registry holds", "", std::string(16384, 'n')},
        {"a text with a NUL inside", "", "nul", std::string("before\0after", 12)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A store of its own for each case, so that the refusal cannot come from the bad name of
        // the case before.
        StoreSandbox fresh;
        // This value alone could be exported; that no file appears at all shows the refusal is for
        // the whole key.
        setValue(kSub, "Kept", 1, "k");
        setValue(c.subKey.empty() ? kSub : kSub + "\\" + c.subKey, c.valueName, 1, c.data);
        const QString file = out.filePath("refused.reg");
        ToolRun run = runKrreg({"export", kKey, file, "/y"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("cannot carry")) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(KrregExportTest, AnImportIntoWineCreatesExactlyTheExportedKey)
{
    const std::string nameOfLimit(255, 'L');
    // Names and texts hold the characters to which the file format gives a meaning (quotes,
    // backslashes, brackets, '=', ';', '@', line breaks); then come long ones, and the other types
    // as raw bytes: 2A 00 00 80 is the number 0x8000002A.
    const struct {
        std::string subKey, name;
        std::uint32_t type;
        std::string data;
    } values[] = {
        {"", "", 1, "the default value"},
        {"", "quote\"d", 1, "a \"quoted\" text"},
        {"", "back\\slash", 1, "C:\\Games\\Realm\\"},
        {"", "br]acket", 1, "]"},
        {"", "[bracket", 1, "[HKEY_CURRENT_USER\\Software\\Injected]"},
        {"", "@", 1, "at"},
        {"", "=eq;semi", 1, "=;"},
        {"", "\\0", 1, "\\0 and \\n and %00 and \\x00"},
        {"", "lines", 1, "one\r\ntwo\nthree\r"},
        {"", "caf\xC3\xA9 \xF0\x9F\x98\x80", 1, "\xC3\xBCn\xC3\xAF \xF0\x9F\x98\x80"},
        {"", std::string(5000, 'n'), 1, std::string(1 << 20, 't')},
        {"", "number", 4, std::string("\x2A\x00\x00\x80", 4)},
        {"", "bytes", 3, std::string("\x00\xFF\x10", 3)},
        {"", "expand", 2, "%PATH%;x"},
        {"", "multi", 7, std::string("a\0b\0\0", 5)},
        {"", "wide", 11, std::string(8, '\x11')},
        {"br]acket", "v", 1, "1"},
        {"quote\"d", "v", 1, "2"},
        {" spaces ", "v", 1, "3"},
        {"-dash", "v", 1, "4"},
        {"\xC3\xBCn\xC3\xAF", "v", 1, "5"},
        {nameOfLimit, "v", 1, "6"},
        {"a\\b\\c", "deep", 1, "7"},
    };
    for (const auto &v : values)
        setValue(v.subKey.empty() ? kSub : kSub + "\\" + v.subKey, v.name, v.type, v.data);
    const regfile::Keys expected = storeTree();
    // The key itself, the six sub-keys of one level, and a, a\b and a\b\c make ten.
    ASSERT_EQ(expected.size(), 10u);

    const QString file = out.filePath("export.reg");
    ToolRun run = runKrreg({"export", kKey, file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Read back before Wine comes in, so the file's content is checked even where there is no
    // Wine.
    const auto written = regfile::read(fileBytes(file));
    ASSERT_TRUE(written);
    EXPECT_TRUE(*written == expected) << "the file does not carry the key exactly";

    const QString back = out.filePath("back.reg");
    int injected = 0;
    {
        WineRunner wine(out.filePath("wineprefix"));
        if (!wine.available())
            GTEST_SKIP() << "no Wine to import the file with";
        EXPECT_EQ(wine.wine({"regedit", "/S", file}), 0);
        EXPECT_EQ(wine.wine({"regedit", "/E", back, kKey}), 0);
        // One value's text looks like a key heading; had it been taken for one, this query would
        // find the key and return 0.
        injected = wine.wine({"reg", "query", "HKCU\\Software\\Injected"});
    }
    const auto imported = regfile::read(fileBytes(back));
    ASSERT_TRUE(imported) << "Wine's export could not be read";
    EXPECT_TRUE(*imported == expected) << "Wine's import differs from the exported key";
    // Which values differ, in short.
    for (const auto &[path, keyValues] : *imported) {
        // Only for the message: the comparison above has decided already. Names are cut short
        // because one has 5000 characters. A key that the import lost as a whole is not listed
        // here.
        const auto want = expected.find(path);
        for (const auto &[name, entry] : keyValues)
            if (want == expected.end() || want->second.count(name) == 0 ||
                !(want->second.at(name) == entry))
                ADD_FAILURE() << path.substr(0, 80) << " " << name.substr(0, 40) << ": type "
                              << entry.type << ", " << entry.data.size() << " bytes";
        if (want != expected.end())
            for (const auto &[name, entry] : want->second)
                if (keyValues.count(name) == 0)
                    ADD_FAILURE() << path.substr(0, 80) << " " << name.substr(0, 40) << " lost";
    }
    EXPECT_NE(injected, 0) << "the import made a key that the export did not hold";
}

} // namespace

int main(int argc, char **argv)
{
    // Made before the tests and alive until the last one is done, for the Qt classes they use.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
