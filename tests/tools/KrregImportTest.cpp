// krreg's import and the notations of query and export, against Wine's own reg and regedit: the
// files are made by Wine at test time, imported into Wine and into the store alike, and what
// each holds afterwards is compared.
#include "platform/registry.h"
#include "platform/registry_sqlite.h"
#include "platform/registrytransaction.h"
#include "tests/support/RegFileReader.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"
#include "tests/tools/KrregRun.h"
#include "tools/krreg/RegImport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <spawn.h>
#include <sys/wait.h>

using namespace platform;

namespace
{

// Written in full because it is also the heading in the .reg files and the path under which
// regfile::Keys holds the key.
const QString kKey = "HKEY_CURRENT_USER\\Software\\KrlImportTest";

std::string fileBytes(const QString &path)
{
    return storetest::fileBytes(path.toStdString());
}

void writeFile(const QString &path, const std::string &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// What a key holds, read from an export of it.
regfile::Keys exported(const QString &file)
{
    // An unreadable file fails the test but gives an empty map, so the caller can go on comparing.
    // Two empty maps would be equal, which is why the tests also check the size of Wine's side.
    std::optional<regfile::Keys> keys = regfile::read(fileBytes(file));
    EXPECT_TRUE(keys) << file.toStdString() << " is not a .reg file of version 5.00";
    return keys.value_or(regfile::Keys{});
}

// The lines of a listing that show a value, without the CR that Wine's reg writes.
QSet<QString> valueLines(const QString &listing)
{
    QSet<QString> lines;
    for (QString line : listing.split('\n')) {
        line.remove('\r');
        if (line.startsWith("    "))
            lines.insert(line);
    }
    return lines;
}

// The locale of the store tool and of Wine, for a REGEDIT4 file's code page.
class Locale
{
public:
    explicit Locale(const char *name)
    {
        if (const char *was = std::getenv("LC_ALL"))
            previous_ = was;
        // The change is in the environment of the whole process: krreg started from here inherits
        // it, and parseRegFile called in this process sees it too.
        setenv("LC_ALL", name, 1);
    }
    ~Locale()
    {
        if (previous_)
            setenv("LC_ALL", previous_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    // Holds nothing when LC_ALL was not set, which the destructor must tell apart from a variable
    // set to an empty text.
    std::optional<std::string> previous_;
};

// wineImport and krregImport take the same file and each gives back an export to compare. The Wine
// prefix is made once for the whole suite and keeps its registry from test to test; the store
// sandbox and the folder for files are new for each test.
class KrregImportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The runner works in a folder inside prefix_, so prefix_ is made first and removed last.
        prefix_ = std::make_unique<QTemporaryDir>();
        wine_ = std::make_unique<WineRunner>(prefix_->filePath("wineprefix"));
    }
    static void TearDownTestSuite()
    {
        wine_.reset();
        prefix_.reset();
    }
    void SetUp() override
    {
        if (!wine_->available())
            GTEST_SKIP() << "no Wine to make the files with";
        // Wine's registry still holds what the test before left. The exit code is not checked, as
        // there may be no key to delete.
        wine_->wine({"reg", "delete", kKey, "/f"});
    }

    // Imports `file` into Wine and exports the key with Wine's regedit.
    QString wineImport(const QString &file, const QString &exportName)
    {
        EXPECT_EQ(wine_->wine({"regedit", "/S", file}), 0);
        const QString out = dir.filePath(exportName);
        EXPECT_EQ(wine_->wine({"regedit", "/E", out, kKey}), 0);
        return out;
    }
    QString krregImport(const QString &file, const QString &exportName)
    {
        // Import and export are two runs of krreg, so what is compared has been through the store
        // on disk. /y lets a test use an export name again.
        ToolRun run = runKrreg({"import", file});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString out = dir.filePath(exportName);
        run = runKrreg({"export", kKey, out, "/y"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return out;
    }

    // Wine's reg add, for each type and what regedit writes specially: the default value,
    // quotes and backslashes, characters beyond ASCII, hex data long enough to go on over lines.
    QString wineMadeFixture()
    {
        // Each row is the part of a reg add command between the key and /f. Of the eleven values,
        // Long has 640 hex digits, so 320 bytes, which regedit spreads over several lines; in
        // Multi, \0 is the two characters that reg takes as separator.
        const QStringList adds[] = {
            {"/ve", "/d", "the default"},
            {"/v", "Text", "/d", "caf\u00e9 \U0001F600 \"quoted\" C:\\Games\\Realm"},
            {"/v", "Empty", "/d", ""},
            {"/v", "Expand", "/t", "REG_EXPAND_SZ", "/d", "%SystemRoot%\\realm"},
            {"/v", "Multi", "/t", "REG_MULTI_SZ", "/d", "one\\0two\\0three"},
            {"/v", "Number", "/t", "REG_DWORD", "/d", "0x8000002a"},
            {"/v", "Big", "/t", "REG_QWORD", "/d", "0x1122334455667788"},
            {"/v", "Bytes", "/t", "REG_BINARY", "/d", "00ff10"},
            {"/v", "Long", "/t", "REG_BINARY", "/d", QString("0123456789abcdef").repeated(40)},
            {"/v", "Nothing", "/t", "REG_NONE", "/d", "abc"},
            {"/v", "name \"with\" = and \\", "/d", "x"},
        };
        for (const QStringList &add : adds)
            EXPECT_EQ(wine_->wine(QStringList{"reg", "add", kKey} + add + QStringList{"/f"}), 0)
                << add.join(' ').toStdString();
        // Makes two more keys at once, as Sub comes to be on the way to Deeper: Sub has no values
        // of its own, so an export must carry an empty key too.
        EXPECT_EQ(wine_->wine({"reg", "add", kKey + "\\Sub\\Deeper", "/v", "x", "/d", "y", "/f"}),
                  0);
        const QString file = dir.filePath("wine-made.reg");
        EXPECT_EQ(wine_->wine({"regedit", "/E", file, kKey}), 0);
        return file;
    }

    StoreSandbox sandbox;
    QTemporaryDir dir;
    static std::unique_ptr<QTemporaryDir> prefix_;
    static std::unique_ptr<WineRunner> wine_;
};

std::unique_ptr<QTemporaryDir> KrregImportTest::prefix_;
std::unique_ptr<WineRunner> KrregImportTest::wine_;

TEST_F(KrregImportTest, WhatWinesRegeditExportsIsImportedValueForValue)
{
    const QString fixture = wineMadeFixture();
    const std::string bytes = fileBytes(fixture);
    ASSERT_EQ(bytes.compare(0, 2, "\xFF\xFE"), 0) << "Wine's export is UTF-16 with its mark";
    // A backslash, CR and LF as UTF-16 little-endian, each followed by its zero byte: the sign
    // that a hex value goes on in the next line.
    ASSERT_NE(bytes.find(std::string("\\\0\r\0\n\0", 6)), std::string::npos)
        << "the fixture has no value that goes on over lines";
    const regfile::Keys wine = exported(fixture);
    // The key, Sub and Sub\Deeper; below, the eleven values of the table. Without these checks two
    // exports that both lack something would pass as equal.
    ASSERT_EQ(wine.size(), 3u);
    ASSERT_EQ(wine.at(kKey.toStdString()).size(), 11u);

    EXPECT_TRUE(exported(krregImport(fixture, "krreg.reg")) == wine);

    // The same file in UTF-8 with LF line ends, into a store of its own.
    StoreSandbox fresh;
    const QString utf8 = dir.filePath("utf8.reg");
    // Skips the two bytes of the mark: a file of 10 bytes has 5 units of 16 bits, of which 4 are
    // text. The new file has no mark, so krreg must recognise UTF-8 without one.
    QByteArray text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.data() + 2),
                                         qsizetype(bytes.size() / 2 - 1))
                          .toUtf8()
                          .replace("\r\n", "\n");
    writeFile(utf8, text.toStdString());
    EXPECT_TRUE(exported(krregImport(utf8, "krreg-utf8.reg")) == wine);

    // Query shows each value as Wine's reg does; Wine 8 shows a REG_QWORD's number as "(null)".
    QString wineListing;
    wine_->wine({"reg", "query", kKey}, &wineListing);
    QSet<QString> wineLines = valueLines(wineListing);
    ASSERT_TRUE(wineLines.remove("    Big    REG_QWORD    (null)"));
    QSet<QString> ours = valueLines(runKrreg({"query", kKey}).out);
    EXPECT_TRUE(ours.remove("    Big    REG_QWORD    0x1122334455667788"));
    // Wine writes its listing in the console's code page: the lines beyond ASCII are compared
    // in the exports above.
    for (QSet<QString> *lines : {&wineLines, &ours})
        lines->removeIf([](const QString &line) { return line.startsWith("    Text "); });
    EXPECT_EQ(ours, wineLines);
}

TEST_F(KrregImportTest, DeletionsDoWhatTheyDoInWine)
{
    const QString fixture = wineMadeFixture();
    // Wine holds the fixture already, from the reg add calls; krreg's store gets it here, so that
    // both start from the same values.
    krregImport(fixture, "before.reg");
    const QString changes = dir.filePath("changes.reg");
    const std::string key = kKey.toStdString();
    // Each kind of deletion once: a key with its sub-key, a value, the default value, and a value
    // and a key that do not exist, which must not be an error. Of the eleven values two go and
    // Added comes, which leaves ten; its bytes 01 to 08 go on over a line end.
    writeFile(changes, "Windows Registry Editor Version 5.00\r\n\r\n[-" + key + "\\Sub]\r\n\r\n[" +
                           key +
                           "]\r\n\"Number\"=-\r\n@=-\r\n\"Missing\"=-\r\n"
                           "\"Added\"=hex(b):01,02,03,04,\\\r\n  05,06,07,08\r\n\r\n[-" +
                           key + "\\NotThere]\r\n");
    const regfile::Keys wine = exported(wineImport(changes, "wine-after.reg"));
    ASSERT_EQ(wine.size(), 1u) << "Wine deleted the sub-key";
    ASSERT_EQ(wine.at(key).count("Number"), 0u);
    EXPECT_TRUE(exported(krregImport(changes, "krreg-after.reg")) == wine);
}

TEST_F(KrregImportTest, RegEdit4IsReadInTheCodePageOfTheLocalesLanguage)
{
    // Wine takes the ANSI code page from the locale's language, whatever the locale's own
    // character set: 1252 for C.UTF-8, 1251 for ru_RU.UTF-8.
    const std::string key = kKey.toStdString();
    // In a REGEDIT4 file texts are single bytes of the code page, in hex(2) and hex(7) data as
    // well: E9 is U+00E9 in 1252 but U+0439 in 1251, and 80 is U+20AC or U+0402. The hex(7) data
    // holds two texts, a and the bytes E9 EA.
    const std::string regedit4 = "REGEDIT4\r\n\r\n[" + key +
                                 "]\r\n\"caf\xE9\"=\"\x80 \xC0\xFF\"\r\n"
                                 "\"Expand\"=hex(2):25,41,25,e9,00\r\n"
                                 "\"Multi\"=hex(7):61,00,e9,ea,00,00\r\n@=\"d\"\r\n";
    const QString file = dir.filePath("regedit4.reg");
    writeFile(file, regedit4);
    for (const char *locale : {"C.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(locale);
        Locale in(locale);
        StoreSandbox fresh;
        WineRunner wine(prefix_->filePath("wineprefix"));
        wine.setLocale(locale);
        // Both rounds use the same prefix, so the key that the first locale left must go before
        // the second import.
        wine.wine({"reg", "delete", kKey, "/f"});
        EXPECT_EQ(wine.wine({"regedit", "/S", file}), 0);
        const QString wineOut = dir.filePath(QString("wine-%1.reg").arg(locale));
        EXPECT_EQ(wine.wine({"regedit", "/E", wineOut, kKey}), 0);
        const regfile::Keys wineKeys = exported(wineOut);
        ASSERT_EQ(wineKeys.size(), 1u);
        EXPECT_EQ(wineKeys.at(key).size(), 4u);
        EXPECT_TRUE(exported(krregImport(file, QString("krreg-%1.reg").arg(locale))) == wineKeys);
    }
}

TEST_F(KrregImportTest, AFaultAnywhereImportsNothing)
{
    krregImport(wineMadeFixture(), "before.reg");
    const std::string before = fileBytes(dir.filePath("before.reg"));
    const std::string key = kKey.toStdString();
    const QString bad = dir.filePath("bad.reg");
    writeFile(bad, "Windows Registry Editor Version 5.00\n\n[-" + key + "\\Sub]\n[" + key +
                       "]\n\"Number\"=-\n\"New\"=\"new\"\n\"Broken\"=dword:12x\n");
    ToolRun run = runKrreg({"import", bad});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(bad + ", line 7, column 18: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Nothing was imported.")) << run.err.toStdString();
    ASSERT_EQ(runKrreg({"export", kKey, dir.filePath("after.reg")}).exitCode, 0);
    EXPECT_EQ(fileBytes(dir.filePath("after.reg")), before);

    run = runKrreg({"import", dir.filePath("missing.reg")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("missing.reg")) << run.err.toStdString();
}

std::string utf16le(const std::string &ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii)
        bytes += {c, '\0'};
    return bytes;
}

TEST(KrregParseTest, FaultsAreNamedWithTheirLineAndColumn)
{
    const std::string v5 = "Windows Registry Editor Version 5.00\r\n";
    const std::string key = "[HKEY_CURRENT_USER\\Software\\X]\r\n";
    // Lines and columns count from 1, and columns count characters. In the row with the dword too
    // long, the name takes columns 1 to 3, '=' 4, dword: 5 to 10 and the digits start at 11, so
    // the ninth is at 19. The name of two characters beyond ASCII (six bytes in UTF-8) still puts
    // x at column 6. LF, CR and CR LF each end a line.
    const struct {
        const char *name;
        std::string bytes;
        std::size_t line, column;
        const char *says;
    } cases[] = {
        {"an empty file", "", 1, 1, "not a registry file"},
        {"another header", "REGEDIT5\r\n", 1, 1, "not a registry file"},
        {"UTF-16 big-endian", "\xFE\xFF", 1, 1, "big-endian"},
        {"a value before any key", v5 + "\"a\"=\"b\"\r\n", 2, 1, "before the first key"},
        {"an unknown root", v5 + "[HKEY_NOWHERE\\x]\r\n", 2, 2, "is not a key"},
        {"an empty level", v5 + "[HKEY_CURRENT_USER\\a\\\\b]\r\n", 2, 2, "no empty level"},
        {"no closing bracket", v5 + "[HKEY_CURRENT_USER\\a\r\n", 2, 21, "no closing"},
        {"text after the key", v5 + "[HKCU\\a] x\r\n", 2, 10, "after the key"},
        {"a root deleted", v5 + "[-HKEY_CURRENT_USER]\r\n", 2, 3, "root key"},
        {"a level too long", v5 + "[HKCU\\" + std::string(256, 'k') + "]\r\n", 2, 2, "255"},
        {"no '='", v5 + key + "\"a\" \"b\"\r\n", 3, 5, "'=' expected"},
        {"an unknown type", v5 + key + "\"a\"=word:1\r\n", 3, 5, "the data must be"},
        {"an open text", v5 + key + "\"a\"=\"b\r\n", 3, 5, "closing quote"},
        {"an open name", v5 + key + "\"a=1\r\n", 3, 1, "closing quote"},
        {"a bad escape", v5 + key + "\"a\"=\"b\\q\"\r\n", 3, 7, "after a backslash"},
        {"text after a text", v5 + key + "\"a\"=\"b\" c\r\n", 3, 9, "after the value"},
        {"a dword too long", v5 + key + "\"a\"=dword:123456789\r\n", 3, 19, "at most 8"},
        {"a dword without digits", v5 + key + "@=dword:\r\n", 3, 9, "hex digits"},
        {"a bad hex byte", v5 + key + "\"a\"=hex:00,0g\r\n", 3, 13, "',' expected"},
        {"a hex byte that is none", v5 + key + "\"a\"=hex:00,,x\r\n", 3, 12, "a byte in hex"},
        {"a bad type", v5 + key + "\"a\"=hex(1g):00\r\n", 3, 10, "hex(N)"},
        {"a type too long", v5 + key + "\"a\"=hex(123456789):00\r\n", 3, 17, "at most 8"},
        {"an odd UTF-16 text", v5 + key + "\"a\"=hex(2):41,00,42\r\n", 3, 5, "even number"},
        {"a lone surrogate", v5 + key + "\"a\"=hex(1):00,d8,00,00\r\n", 3, 5, "surrogate"},
        {"a fault in a continued line", v5 + key + "\"a\"=hex:00,\\\r\n  01,zz\r\n", 4, 6,
         "a byte in hex"},
        {"a continuation at the end", v5 + key + "\"a\"=hex:00,\\", 3, 12, "past the end"},
        {"a continuation into nothing", v5 + key + "\"a\"=hex:00,\\\r\n\r\n", 4, 1, "empty line"},
        {"a value under a deletion", v5 + "[-HKCU\\a]\r\n@=\"x\"\r\n", 3, 1, "being deleted"},
        {"a stray line", v5 + key + "junk\r\n", 3, 1, "a line must be"},
        {"LF line ends", v5 + key + "\n\n  @=dword:1 x\n", 5, 13, "after the value"},
        {"CR line ends", v5 + key + "\r\r@=-x\r", 5, 4, "after the value"},
        {"a column in characters", v5 + key + "\"\xF0\x9F\x98\x80\xC3\xA9\"=x\r\n", 3, 6,
         "the data must be"},
        {"no UTF-8", v5 + key + "\"caf\xE9\"=\"x\"\r\n", 3, 5, "not UTF-8"},
        {"a UTF-16 file cut in half", utf16le("REGEDIT4\r\n") + "x", 2, 1, "half a UTF-16"},
        {"no character of code page 1252", "REGEDIT4\r\n" + key + "\"a\"=\"\x81\"\r\n", 3, 6,
         "code page 1252"},
        {"a text byte not of code page 1252", "REGEDIT4\r\n" + key + "@=hex(2):81,00\r\n", 3, 3,
         "code page 1252"},
    };
    // parseRegFile runs in this process and takes the code page of a REGEDIT4 file from the
    // locale; the last two rows need 1252, where the byte 81 has no character.
    Locale cp1252("C.UTF-8");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        krreg::ParsedRegFile parsed = krreg::parseRegFile(c.bytes);
        ASSERT_TRUE(parsed.error);
        // A fault gives no changes at all, not even those of the lines before it, so a caller
        // cannot apply half a file.
        EXPECT_TRUE(parsed.changes.empty());
        EXPECT_EQ(parsed.error->line, c.line);
        EXPECT_EQ(parsed.error->column, c.column);
        EXPECT_NE(parsed.error->message.find(c.says), std::string::npos) << parsed.error->message;
    }
}

TEST(KrregQueryTest, EachTypeIsShownInRegsNotation)
{
    StoreSandbox sandbox;
    // shown is the type's name, four spaces and the data. Numbers are stored with the lowest byte
    // first, so 2A 00 00 80 is 0x8000002a; a dword of only two bytes, and types without a notation
    // of their own, are shown as plain hex bytes.
    const struct {
        const char *name;
        std::uint32_t type;
        std::string data, shown;
    } values[] = {
        {"sz", 1, std::string("text\0", 5), "REG_SZ    text"},
        {"expand", 2, "%PATH%", "REG_EXPAND_SZ    %PATH%"},
        {"multi", 7, std::string("a\0b\0\0", 5), "REG_MULTI_SZ    a\\0b"},
        {"dword", 4, std::string("\x2A\0\0\x80", 4), "REG_DWORD    0x8000002a"},
        {"qword", 11, "\x88\x77\x66\x55\x44\x33\x22\x11", "REG_QWORD    0x1122334455667788"},
        {"binary", 3, std::string("\0\xFF\x10", 3), "REG_BINARY    00FF10"},
        {"none", 0, "", "REG_NONE    "},
        {"big-endian", 5, "\x01\x02\x03\x04", "REG_DWORD_BIG_ENDIAN    01020304"},
        {"short dword", 4, "\x01\x02", "REG_DWORD    0102"},
        {"unnamed type", 0x20000, "\x01", "REG_0x20000    01"},
    };
    RegKey key = 0;
    ASSERT_EQ(RegCreateKeyA(kHkeyCurrentUser, "Software\\KrlQueryTest", &key), 0);
    for (const auto &v : values)
        ASSERT_EQ(RegSetValueExA(key, v.name, 0, v.type,
                                 reinterpret_cast<const unsigned char *>(v.data.data()),
                                 std::uint32_t(v.data.size())),
                  0);
    ASSERT_EQ(RegCloseKey(key), 0);
    const QString listing = runKrreg({"query", "HKCU\\Software\\KrlQueryTest"}).out;
    for (const auto &v : values) {
        SCOPED_TRACE(v.name);
        EXPECT_TRUE(listing.contains(QString("\n    %1    %2\n").arg(v.name, v.shown.c_str())))
            << listing.toStdString();
        ToolRun one = runKrreg({"query", "HKCU\\Software\\KrlQueryTest", "/v", v.name});
        EXPECT_TRUE(one.out.contains(QString("    %1    %2\n").arg(v.name, v.shown.c_str())));
    }
}

// The value's data; nothing when it is not there.
std::optional<std::string> valueData(const char *subKey, const char *name)
{
    RegKey key = 0;
    if (RegOpenKeyExA(kHkeyCurrentUser, subKey, 0, kKeyRead, &key))
        return std::nullopt;
    // 64 bytes are enough for the values here. size goes in as the room and comes back as the
    // length of the data; a longer value gives an error status and so nothing.
    unsigned char data[64];
    std::uint32_t size = sizeof data;
    RegStatus status = RegQueryValueExA(key, name, nullptr, nullptr, data, &size);
    CloseReadKey(key);
    if (status)
        return std::nullopt;
    return std::string(reinterpret_cast<char *>(data), size);
}

TEST(RegInOneTransactionTest, AFailureAtAnyStepKeepsNothing)
{
    StoreSandbox sandbox;
    const char *sub = "Software\\KrlTransactionTest";
    RegKey key = 0;
    ASSERT_EQ(RegCreateKeyA(kHkeyCurrentUser, (std::string(sub) + "\\Child").c_str(), &key), 0);
    ASSERT_EQ(RegCloseKey(key), 0);
    ASSERT_EQ(RegCreateKeyA(kHkeyCurrentUser, sub, &key), 0);
    ASSERT_EQ(RegSetValueExA(key, "Kept", 0, 1, reinterpret_cast<const unsigned char *>("1"), 1),
              0);
    ASSERT_EQ(RegCloseKey(key), 0);
    // Each call of its own transaction (the key's creation, the tree's deletion) joins the one.
    const auto work = [sub](RegStatus last) {
        // The job makes A and B, then deletes Kept and Child. Each step runs only while status is
        // still 0; when all succeed it returns last, so the caller can order a failure after
        // everything has been done.
        return [sub, last] {
            RegKey made = 0;
            RegStatus status = RegCreateKeyA(kHkeyCurrentUser, sub, &made);
            for (const char *name : {"A", "B"})
                if (!status)
                    status = RegSetValueExA(made, name, 0, 4,
                                            reinterpret_cast<const unsigned char *>("\1\0\0\0"), 4);
            if (!status)
                status = RegDeleteValueA(made, "Kept");
            // The key is closed even after a failed step; the result of closing counts only when
            // there was no error before it.
            if (RegStatus closed = RegCloseKey(made); !status)
                status = closed;
            if (!status)
                status = RegDeleteTreeA(kHkeyCurrentUser, (std::string(sub) + "\\Child").c_str());
            return status ? status : last;
        };
    };
    // All steps succeed here and only then is access denied returned, so everything must be taken
    // back: Kept and Child are there again, A is not.
    EXPECT_EQ(RegInOneTransaction(work(kErrorAccessDenied)), kErrorAccessDenied);
    EXPECT_EQ(valueData(sub, "Kept"), "1");
    RegKey opened = 0;
    EXPECT_EQ(RegOpenKeyExA(kHkeyCurrentUser, (std::string(sub) + "\\Child").c_str(), 0, kKeyRead,
                            &opened),
              0);
    CloseReadKey(opened);
    EXPECT_FALSE(valueData(sub, "A"));

    // Afterwards the store takes changes one by one again, and a transaction that succeeds
    // keeps all of it.
    EXPECT_EQ(RegInOneTransaction(work(kErrorSuccess)), kErrorSuccess);
    EXPECT_FALSE(valueData(sub, "Kept"));
    EXPECT_EQ(storetest::valueNames(kHkeyCurrentUser, sub), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(RegOpenKeyExA(kHkeyCurrentUser, (std::string(sub) + "\\Child").c_str(), 0, kKeyRead,
                            &opened),
              kErrorFileNotFound);
}

TEST(KrregImportWholeTest, AnotherProcessSeesAllOfAnImportOrNone)
{
    StoreSandbox sandbox;
    QTemporaryDir dir;
    // Makes the store's file and tables, which the read-only connection below can neither create
    // nor do without.
    ASSERT_EQ(runKrreg({"add", "HKCU\\Software\\Other", "/v", "x", "/d", "y"}).exitCode, 0);
    const int count = 2000;
    std::string file = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\"
                       "KrlWhole]\n";
    for (int i = 0; i < count; ++i)
        file += "\"Bulk" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) + "\n";
    const QString path = dir.filePath("bulk.reg");
    writeFile(path, file);

    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(platform::registryStorePath().c_str(), &reader, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    // Waits up to 10 seconds for a lock of the import's instead of failing at once.
    sqlite3_busy_timeout(reader, 10000);
    sqlite3_stmt *counting = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT count(*) FROM vals WHERE name LIKE 'Bulk%'", -1,
                                 &counting, nullptr),
              SQLITE_OK);
    std::string program = KRL_KRREG_PATH, operation = "import", name = path.toStdString();
    // Started without waiting, as the counting has to go on beside it; the strings are variables
    // because argv needs writable chars.
    char *argv[] = {program.data(), operation.data(), name.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
    // Counts as often as it can while the import runs, and once after it.
    std::set<int> seen;
    int status = 0;
    for (bool running = true; running;) {
        // waitpid with WNOHANG returns 0 while the import runs. It is asked before the count, so
        // the last pass counts after the import has ended and must see all 2000.
        running = waitpid(pid, &status, WNOHANG) == 0;
        if (sqlite3_step(counting) == SQLITE_ROW)
            seen.insert(sqlite3_column_int(counting, 0));
        // Ends the read transaction: the next count sees the store anew, and the import is not
        // kept waiting for the reader.
        sqlite3_reset(counting);
    }
    sqlite3_finalize(counting);
    sqlite3_close(reader);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(*seen.rbegin(), count);
    for (int n : seen)
        EXPECT_TRUE(n == 0 || n == count) << "another process saw " << n << " of the values";
}

TEST(KrregVersionTest, VersionIsShown)
{
    ToolRun run = runKrreg({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The version comes from the build as a string literal and is joined to the others at compile
    // time.
    EXPECT_EQ(run.out, "krreg " KRL_PROJECT_VERSION "\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
