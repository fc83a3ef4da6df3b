// The store tool, run as a program over a private store, as a player would run it.
#include "platform/registry_sqlite.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"
#include "tests/tools/KrregRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Reads one value of the game's key in this process, through the store's functions and not the
// tool, so a command's effect is checked apart from its own output. A missing value in a key that
// exists reads as 255 blanks; with the key itself gone, the result has no value.
store::ReadResult read(const std::string &name)
{
    return storetest::readValue(settings::GameKeyPath, name);
}

// As typed on the command line, with the short root. It has to name the same key as
// settings::GameKeyPath, or read() would look elsewhere than the tool writes.
const QString kKey = "HKLM\\SOFTWARE\\Halvane Studios\\KestrinRealm";

// Googletest builds the fixture anew for each test, so no test sees another's store. The tool is a
// child process and inherits this process's environment, which is how both come to the same store.
class KrregTest : public ::testing::Test
{
protected:
    StoreSandbox sandbox;
};

TEST_F(KrregTest, AddQueryAndDeleteValues)
{
    EXPECT_EQ(runKrreg({"add", kKey, "/v", "Server1", "/d", "10.0.0.1"}).exitCode, 0);
    EXPECT_EQ(read("Server1"), "10.0.0.1");
    EXPECT_EQ(runKrreg({"add", kKey, "/v", "MUSIC", "/d", "ON"}).exitCode, 0);

    ToolRun all = runKrreg({"query", kKey});
    EXPECT_EQ(all.exitCode, 0);
    // The key was given as HKLM, but the heading carries the root's full name.
    EXPECT_TRUE(all.out.contains("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm\n"));
    EXPECT_TRUE(all.out.contains("    Server1    REG_SZ    10.0.0.1\n"));
    EXPECT_TRUE(all.out.contains("    MUSIC    REG_SZ    ON\n"));
    // Root, key and value name are matched without regard to case, while the line printed keeps
    // the name as it was stored, MUSIC.
    ToolRun one = runKrreg(
        {"query", "HKEY_LOCAL_MACHINE\\software\\halvane studios\\kestrinrealm", "/v", "music"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_TRUE(one.out.contains("MUSIC    REG_SZ    ON")) << one.out.toStdString();
    EXPECT_FALSE(one.out.contains("Server1"));

    EXPECT_EQ(runKrreg({"delete", kKey, "/v", "Server1", "/f"}).exitCode, 0);
    // MUSIC still keeps the key in being, so the read gives the blank text of a missing value and
    // not a failed read.
    EXPECT_EQ(read("Server1"), std::string(255, ' '));
    // Not found is exit code 1; code 2 is kept for bad arguments.
    EXPECT_EQ(runKrreg({"query", kKey, "/v", "Server1"}).exitCode, 1);
}

TEST_F(KrregTest, OverwritingAndDeletingAskFirst)
{
    runKrreg({"add", kKey, "/v", "Graphic", "/d", "3"});
    // "graphic" finds the stored "Graphic", so this counts as overwriting. The empty input closes
    // the tool's standard input at once.
    ToolRun refused = runKrreg({"add", kKey, "/v", "graphic", "/d", "0"}); // no answer: not done
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(read("Graphic"), "3");
    EXPECT_EQ(runKrreg({"add", kKey, "/v", "Graphic", "/d", "1"}, "yes\n").exitCode, 0);
    EXPECT_EQ(read("Graphic"), "1");
    EXPECT_EQ(runKrreg({"add", kKey, "/v", "Graphic", "/d", "2", "/f"}).exitCode, 0);
    EXPECT_EQ(read("Graphic"), "2");

    // Creates Sub on the way to Deeper, giving the key two levels below it for the delete to take
    // along.
    runKrreg({"add", kKey + "\\Sub\\Deeper", "/v", "x", "/d", "y"});
    EXPECT_EQ(runKrreg({"delete", kKey}, "no\n").exitCode, 1);
    EXPECT_EQ(read("Graphic"), "2");
    EXPECT_EQ(runKrreg({"delete", kKey}, "y\n").exitCode, 0); // the whole tree goes
    // The key is gone, not just the value, hence no value at all where AddQueryAndDeleteValues
    // gets blanks.
    EXPECT_FALSE(read("Graphic").hasValue());
    EXPECT_EQ(runKrreg({"query", kKey + "\\Sub"}).exitCode, 1);
}

TEST_F(KrregTest, BadArgumentsChangeNothing)
{
    // Each row breaks one rule: /v with no name after it, /d without /v, an unknown option, an
    // option the operation does not take. "/q" after export is refused as an option and not taken
    // for the file name, and "A\\B" holds an empty key name.
    const QStringList cases[] = {
        {},
        {"query"},
        {"frobnicate", kKey},
        {"add", "HKXX\\Software"},
        {"add", kKey, "/v"},
        {"add", kKey, "/d", "lonely data"},
        {"add", kKey, "/v", "a", "/q"},
        {"delete", kKey, "/d", "x"},
        {"export", kKey},
        {"export", kKey, "/q"},
        {"add", "HKLM\\A\\\\B", "/f"},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        ToolRun run = runKrreg(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("ERROR") || run.out.contains("Usage"))
            << run.err.toStdString();
    }
    // Arguments are judged before the store is touched: even the add rows must not leave a new
    // store file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(platform::registryStorePath())));
}

// Writes a value through the store's own functions: texts longer than a command line can carry.
void setValue(const std::string &subKey, const std::string &name, const std::string &data)
{
    // The ASSERT macros return from this function only, so a caller carries on after a failure
    // here. The size passed leaves out the closing zero.
    platform::RegKey key = 0;
    ASSERT_EQ(platform::RegCreateKeyA(platform::kHkeyLocalMachine, subKey.c_str(), &key), 0);
    ASSERT_EQ(platform::RegSetValueExA(key, name.c_str(), 0, platform::kRegSz,
                                       reinterpret_cast<const unsigned char *>(data.data()),
                                       std::uint32_t(data.size())),
              0);
    ASSERT_EQ(platform::RegCloseKey(key), 0);
}

// kKey without its root, which the store's functions take as a separate argument; the two must be
// kept in step.
const std::string kSubKey = "SOFTWARE\\Halvane Studios\\KestrinRealm";

TEST_F(KrregTest, ValuesAndNamesOfAnySizeAreListedWhole)
{
    // 3 MiB of data, and names beyond Windows' own limits of 16,383 characters for a value name
    // and 255 for a key name. A fixed buffer of the usual size would cut these short or miss them.
    const std::string big(3 << 20, 'b'), longName(20000, 'n'), longKey(300, 'k');
    setValue(kSubKey, "Big", big);
    setValue(kSubKey, longName, "long name");
    setValue(kSubKey + "\\" + longKey + "\\Deeper", "x", "y");
    setValue(kSubKey, "Small", "s");

    ToolRun all = runKrreg({"query", kKey});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_TRUE(all.out.contains(QString::fromStdString("    Big    REG_SZ    " + big + "\n")));
    EXPECT_TRUE(all.out.contains(QString::fromStdString("    " + longName + "    REG_SZ    long")));
    EXPECT_TRUE(all.out.contains("    Small    REG_SZ    s\n"));
    EXPECT_TRUE(all.out.contains(QString::fromStdString("\\" + longKey)));
    ToolRun one = runKrreg({"query", kKey, "/v", "big"});
    EXPECT_EQ(one.exitCode, 0);
    // The 80 characters besides the data: 57 for the heading with its line break, 22 for the
    // value's line ("    Big    REG_SZ    " is 21, and its line break), and one more. A value
    // printed twice or cut short changes the sum.
    EXPECT_EQ(one.out.size(), qsizetype(big.size() + 80)) << "the whole value, once";

    // It exists, however big: overwriting asks first.
    EXPECT_EQ(runKrreg({"add", kKey, "/v", "Big", "/d", "short"}).exitCode, 1);
    EXPECT_EQ(read("Big").text().size(), 255u); // the read buffer's worth: still the big value

    // A tree under a long name goes whole.
    EXPECT_EQ(runKrreg({"delete", kKey + "\\" + QString::fromStdString(longKey), "/f"}).exitCode,
              0);
    EXPECT_EQ(runKrreg({"query", kKey + "\\" + QString::fromStdString(longKey)}).exitCode, 1);
    EXPECT_EQ(runKrreg({"delete", kKey, "/f"}).exitCode, 0);
    EXPECT_EQ(runKrreg({"query", kKey}).exitCode, 1);
    // The delete takes the named key and what is below it; the parent, made along with it, stays.
    EXPECT_EQ(runKrreg({"query", "HKLM\\SOFTWARE\\Halvane Studios"}).exitCode, 0);
}

TEST_F(KrregTest, AStoreThatCannotBeReadIsReportedNotTakenForEmpty)
{
    const std::string store = platform::registryStorePath();
    // The bytes of the unreadable file, held against the file at the end to show that no command
    // wrote to it.
    const std::string before = storetest::writeNonDatabase(store);
    QTemporaryDir out;
    // Reading and writing commands alike. The writing ones carry /f, so that they cannot end with
    // code 1 merely for want of an answer.
    const QStringList commands[] = {
        {"query", kKey},
        {"query", kKey, "/v", "Graphic"},
        {"add", kKey, "/v", "Graphic", "/d", "2", "/f"},
        {"add", kKey + "\\New", "/f"},
        {"delete", kKey, "/f"},
        {"export", kKey, out.filePath("out.reg")},
    };
    for (const QStringList &args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        ToolRun run = runKrreg(args);
        EXPECT_EQ(run.exitCode, 1);
        // Compared whole, so anything further on standard error, such as the same message a second
        // time, fails too.
        EXPECT_EQ(run.err.toStdString(),
                  "ERROR: The settings store \"" + store +
                      "\" is damaged or is not a settings store, and is left as it is. To start "
                      "afresh, move it away, to another name or folder: a new store is then made, "
                      "with the game's settings at their defaults, and the file moved keeps all "
                      "that it holds.\n");
    }
    // A failed export leaves no file, not even an empty one, that could pass for a key without
    // values.
    EXPECT_FALSE(QFile::exists(out.filePath("out.reg")));
    EXPECT_TRUE(storetest::fileBytes(store) == before);
}

TEST_F(KrregTest, ARefusedPlaceIsNamedWithWhy)
{
    const std::string folder = sandbox.folder() + "/refused";
    const std::string elsewhere = sandbox.folder() + "/elsewhere";
    // reason is the wording the message must hold. refuse spoils a good store's place and returns
    // the path the message must name: the folder in the first two rows, the store file itself in
    // the last.
    const struct {
        const char *reason;
        bool needsRoot;
        std::string (*refuse)(const std::string &folder, const std::string &elsewhere);
    } cases[] = {
        {"writable by others", false,
         [](const std::string &folder, const std::string &) {
             chmod(folder.c_str(), 0777);
             return folder;
         }},
        {"owned by another user", true,
         [](const std::string &folder, const std::string &) {
             EXPECT_EQ(chown(folder.c_str(), 65534, 65534), 0);
             return folder;
         }},
        {"a symbolic link", false,
         [](const std::string &folder, const std::string &elsewhere) {
             const std::string store = folder + "/registry.sqlite";
             // The link leads to a whole, readable store, so the refusal can only be for the link
             // and not for a missing file.
             std::filesystem::rename(store, elsewhere + "/registry.sqlite");
             std::filesystem::create_symlink(elsewhere + "/registry.sqlite", store);
             return store;
         }},
    };
    for (const auto &c : cases) {
        if (c.needsRoot && geteuid() != 0)
            continue; // only root can give a folder away
        SCOPED_TRACE(c.reason);
        // Clears what the row before left: its folder would otherwise keep its open mode or its
        // link, and mkdir would fail on it.
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(elsewhere);
        mkdir(folder.c_str(), 0700);
        mkdir(elsewhere.c_str(), 0700);
        // Set in this process and inherited by the tool when runKrreg starts it.
        setenv(platform::kStoreDirVariable, folder.c_str(), 1);
        // Shows that the place is accepted before it is spoilt, and makes the store file that the
        // link row moves away.
        ASSERT_EQ(runKrreg({"add", kKey, "/v", "Graphic", "/d", "1"}).exitCode, 0);
        const std::string named = c.refuse(folder, elsewhere);
        for (const QStringList &args :
             {QStringList{"query", kKey}, QStringList{"add", kKey, "/v", "Graphic", "/d", "2"}}) {
            ToolRun run = runKrreg(args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.contains(QString::fromStdString("\"" + named + "\"")))
                << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QString("is refused: it is ") + c.reason))
                << run.err.toStdString();
        }
    }
    // Leads this process and its children back to the sandbox's own folder.
    setenv(platform::kStoreDirVariable, sandbox.folder().c_str(), 1);
}

TEST_F(KrregTest, ADamagedStoreIsSetAsideAndNamed)
{
    const std::string store = platform::registryStorePath();
    ASSERT_EQ(runKrreg({"add", kKey, "/v", "Graphic", "/d", "1"}).exitCode, 0);
    ASSERT_TRUE(storetest::damageIndexes(store));
    const std::string before = storetest::fileBytes(store);
    // Given without /f and without an answer, yet it succeeds: the damaged store has been set
    // aside, and in the new one there is no Graphic to overwrite.
    ToolRun run = runKrreg({"add", kKey, "/v", "Graphic", "/d", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Anchored at both ends, so the note must be all there is on standard error. The captures are
    // the store's path and that of the kept copy.
    const QRegularExpression notice(
        "^NOTE: The settings store \"(.*)\" was damaged. It has been kept, unchanged, as "
        "\"(.*)\", and a new store is made in its place.\n$");
    QRegularExpressionMatch match = notice.match(run.err);
    ASSERT_TRUE(match.hasMatch()) << run.err.toStdString();
    EXPECT_EQ(match.captured(1).toStdString(), store);
    EXPECT_TRUE(storetest::fileBytes(match.captured(2).toStdString()) == before);
    EXPECT_EQ(read("Graphic"), "2");
    // The note belongs to the run that set the store aside; the next one finds a sound store and
    // says nothing.
    EXPECT_TRUE(runKrreg({"query", kKey}).err.isEmpty()) << "told twice";
}

TEST_F(KrregTest, ExportWritesARegFileThatRegeditImports)
{
    runKrreg({"add", kKey, "/v", "Server1", "/d", "10.0.0.1"});
    // Holds both characters that a .reg text must escape: C:\Games\"Realm" is written as
    // C:\\Games\\\"Realm\".
    runKrreg({"add", kKey, "/v", "Path", "/d", "C:\\Games\\\"Realm\""});
    runKrreg({"add", kKey, "/v", "Name", "/d", "caf\u00e9"});
    runKrreg({"add", kKey + "\\Sub", "/v", "Lines", "/d", "a\nb"});
    QTemporaryDir out;
    const QString file = out.filePath("realm.reg");
    ASSERT_EQ(runKrreg({"export", kKey, file}).exitCode, 0);
    EXPECT_EQ(runKrreg({"export", kKey, file}).exitCode, 1); // exists: only with /y
    EXPECT_EQ(runKrreg({"export", kKey, file, "/y"}).exitCode, 0);

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    ASSERT_TRUE(bytes.startsWith("\xff\xfe")); // UTF-16LE with its mark, as regedit writes
    // Skips the two bytes of the mark and counts in 16-bit units, hence the halved size.
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(
        text.startsWith("Windows Registry Editor Version 5.00\r\n\r\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm]\r\n"));
    EXPECT_TRUE(text.contains("\"Server1\"=\"10.0.0.1\"\r\n"));
    EXPECT_TRUE(text.contains("\"Path\"=\"C:\\\\Games\\\\\\\"Realm\\\"\"\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\"Name\"=\"caf\u00e9\"\r\n"));
    // A line break does not fit in a quoted .reg text, so the value goes out as bytes of type 1,
    // REG_SZ: 61,00 is "a", 0a,00 the break, 62,00 "b", and 00,00 the closing zero.
    EXPECT_TRUE(
        text.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm\\Sub]\r\n"
                      "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\r\n"));

    // Wine's regedit takes the file, and its own reg command sees the values.
    QString imported;
    {
        // The block ends the runner before the checks: its destructor stops the wineserver, which
        // works in a prefix inside the temporary folder. The prefix is new, so what the query
        // finds came from the file.
        WineRunner wine(out.filePath("wineprefix"));
        if (!wine.available())
            GTEST_SKIP() << "no Wine to import the file with";
        wine.wine({"regedit", "/S", file});
        // /s goes down into the subkeys; without it Lines, which is in Sub, would not be listed.
        wine.wine({"reg", "query", "HKLM\\SOFTWARE\\Halvane Studios\\KestrinRealm", "/s"},
                  &imported);
    }
    EXPECT_TRUE(imported.contains("10.0.0.1")) << imported.toStdString();
    EXPECT_TRUE(imported.contains("C:\\Games\\\"Realm\"")) << imported.toStdString();
    EXPECT_TRUE(imported.contains("Lines")) << imported.toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    // Has to outlive the tests, so it is made before they run and lasts until main returns.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
