// The store tool, run as a program over a private store, as a player would run it.
#include "platform/registry_sqlite.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

struct ToolRun {
    int exitCode;
    QString out, err;
};

ToolRun krreg(const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(KRL_KRREG_PATH, args);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

ReadResult read(const std::string &name)
{
    return storetest::readValue(settings::GameKeyPath, name);
}

const QString kKey = "HKLM\\SOFTWARE\\Halvane Studios\\KestrinRealm";

class KrregTest : public ::testing::Test
{
protected:
    StoreSandbox sandbox;
};

TEST_F(KrregTest, AddQueryAndDeleteValues)
{
    EXPECT_EQ(krreg({"add", kKey, "/v", "Server1", "/d", "10.0.0.1"}).exitCode, 0);
    EXPECT_EQ(read("Server1"), "10.0.0.1");
    EXPECT_EQ(krreg({"add", kKey, "/v", "MUSIC", "/d", "ON"}).exitCode, 0);

    ToolRun all = krreg({"query", kKey});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_TRUE(all.out.contains("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm\n"));
    EXPECT_TRUE(all.out.contains("    Server1    REG_SZ    10.0.0.1\n"));
    EXPECT_TRUE(all.out.contains("    MUSIC    REG_SZ    ON\n"));
    ToolRun one = krreg(
        {"query", "HKEY_LOCAL_MACHINE\\software\\halvane studios\\kestrinrealm", "/v", "music"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_TRUE(one.out.contains("MUSIC    REG_SZ    ON")) << one.out.toStdString();
    EXPECT_FALSE(one.out.contains("Server1"));

    EXPECT_EQ(krreg({"delete", kKey, "/v", "Server1", "/f"}).exitCode, 0);
    EXPECT_EQ(read("Server1"), std::string(255, ' '));
    EXPECT_EQ(krreg({"query", kKey, "/v", "Server1"}).exitCode, 1);
}

TEST_F(KrregTest, OverwritingAndDeletingAskFirst)
{
    krreg({"add", kKey, "/v", "Graphic", "/d", "3"});
    ToolRun refused = krreg({"add", kKey, "/v", "graphic", "/d", "0"}); // no answer: not done
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(read("Graphic"), "3");
    EXPECT_EQ(krreg({"add", kKey, "/v", "Graphic", "/d", "1"}, "yes\n").exitCode, 0);
    EXPECT_EQ(read("Graphic"), "1");
    EXPECT_EQ(krreg({"add", kKey, "/v", "Graphic", "/d", "2", "/f"}).exitCode, 0);
    EXPECT_EQ(read("Graphic"), "2");

    krreg({"add", kKey + "\\Sub\\Deeper", "/v", "x", "/d", "y"});
    EXPECT_EQ(krreg({"delete", kKey}, "no\n").exitCode, 1);
    EXPECT_EQ(read("Graphic"), "2");
    EXPECT_EQ(krreg({"delete", kKey}, "y\n").exitCode, 0); // the whole tree goes
    EXPECT_FALSE(read("Graphic").hasValue());
    EXPECT_EQ(krreg({"query", kKey + "\\Sub"}).exitCode, 1);
}

TEST_F(KrregTest, BadArgumentsChangeNothing)
{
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
        ToolRun run = krreg(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("ERROR") || run.out.contains("Usage"))
            << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(platform::registryStorePath())));
}

TEST_F(KrregTest, ExportWritesARegFileThatRegeditImports)
{
    krreg({"add", kKey, "/v", "Server1", "/d", "10.0.0.1"});
    krreg({"add", kKey, "/v", "Path", "/d", "C:\\Games\\\"Realm\""});
    krreg({"add", kKey, "/v", "Name", "/d", "caf\u00e9"});
    krreg({"add", kKey + "\\Sub", "/v", "Lines", "/d", "a\nb"});
    QTemporaryDir out;
    const QString file = out.filePath("realm.reg");
    ASSERT_EQ(krreg({"export", kKey, file}).exitCode, 0);
    EXPECT_EQ(krreg({"export", kKey, file}).exitCode, 1); // exists: only with /y
    EXPECT_EQ(krreg({"export", kKey, file, "/y"}).exitCode, 0);

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    ASSERT_TRUE(bytes.startsWith("\xff\xfe")); // UTF-16LE with its mark, as regedit writes
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(
        text.startsWith("Windows Registry Editor Version 5.00\r\n\r\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm]\r\n"));
    EXPECT_TRUE(text.contains("\"Server1\"=\"10.0.0.1\"\r\n"));
    EXPECT_TRUE(text.contains("\"Path\"=\"C:\\\\Games\\\\\\\"Realm\\\"\"\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\"Name\"=\"caf\u00e9\"\r\n"));
    EXPECT_TRUE(
        text.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm\\Sub]\r\n"
                      "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\r\n"));

    // Wine's regedit takes the file, and its own reg command sees the values.
    const QString wine = QStandardPaths::findExecutable("wine");
    if (wine.isEmpty())
        GTEST_SKIP() << "no Wine to import the file with";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", out.filePath("wineprefix"));
    env.insert("WINEDEBUG", "-all");
    env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
    // Without a display: Wine's first-run window must not come up over the window tests' clicks.
    env.remove("DISPLAY");
    auto runWine = [&](const QString &program, const QStringList &args) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, args);
        process.waitForFinished(180000);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    };
    runWine(wine, {"regedit", "/S", file});
    const QString imported =
        runWine(wine, {"reg", "query", "HKLM\\SOFTWARE\\Halvane Studios\\KestrinRealm", "/s"});
    runWine("wineserver", {"-k"});
    EXPECT_TRUE(imported.contains("10.0.0.1")) << imported.toStdString();
    EXPECT_TRUE(imported.contains("C:\\Games\\\"Realm\"")) << imported.toStdString();
    EXPECT_TRUE(imported.contains("Lines")) << imported.toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
