// What the launcher and the Wine bridge tell each other, the taking-in of what the bridge handed
// back, and the choice of the Wine prefix: plain files in temp folders and a private store.
#include "handover/HandOver.h"
#include "launch/ClientStart.h"
#include "launch/WineSetup.h"
#include "platform/paths.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tests/support/ReadResultPrinter.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

TEST(HandOverTest, EveryByteOfEveryFieldComesThrough)
{
    winebridge::HandOver sent;
    sent.program = "VKR.exe";
    sent.clientFolder = "/home/p/Games/Kestrin Realm";
    sent.windowStyle = 3;
    sent.handBackFile = "/home/p/.local/share/kestrin-launcher/wine-handback";
    sent.keyPath = "SOFTWARE\\Halvane Studios\\KestrinRealm";
    sent.keyExists = true;
    sent.values = {{"Server1", ""},
                   {"Graphic", "2"},
                   {"Odd", std::string("a,b:3:c,\n\r\0z", 12)},
                   {"Name with 12:colons,", "caf\xc3\xa9 $(rm -rf ~) `x` \"'"}};
    std::optional<winebridge::HandOver> got = winebridge::decodeHandOver(encode(sent));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->program, sent.program);
    EXPECT_EQ(got->clientFolder, sent.clientFolder);
    EXPECT_EQ(got->windowStyle, 3);
    EXPECT_EQ(got->handBackFile, sent.handBackFile);
    EXPECT_EQ(got->keyPath, sent.keyPath);
    EXPECT_TRUE(got->keyExists);
    EXPECT_EQ(got->values, sent.values);

    winebridge::Values none;
    EXPECT_EQ(winebridge::decodeValues(winebridge::encode(none)), none);
    EXPECT_EQ(winebridge::decodeValues(winebridge::encode(sent.values)), sent.values);
}

TEST(HandOverTest, AnythingButAWholeMessageIsRefused)
{
    winebridge::HandOver sent;
    sent.values = {{"Graphic", "2"}};
    const std::string whole = encode(sent);
    const std::string values = winebridge::encode(sent.values);
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(winebridge::decodeHandOver(whole.substr(0, cut))) << cut;
    for (std::size_t cut = 0; cut < values.size(); ++cut)
        EXPECT_FALSE(winebridge::decodeValues(values.substr(0, cut))) << cut;
    for (const std::string &bad : {whole + "x", values + "0:,", values, std::string("garbage"),
                                   std::string("99999999999:x,")})
        EXPECT_FALSE(winebridge::decodeHandOver(bad)) << bad;
    EXPECT_FALSE(winebridge::decodeValues(whole)); // the other kind of message
    std::string negative = values;
    negative.replace(negative.find("1:1,"), 4, "2:-1,");
    EXPECT_FALSE(winebridge::decodeValues(negative));
}

class TakeInTest : public ::testing::Test
{
protected:
    void handBack(const std::string &content)
    {
        std::ofstream(launch::handBackFilePath(), std::ios::binary) << content;
    }
    bool handBackLeft() const
    {
        return fs::exists(launch::handBackFilePath()) ||
               fs::exists(launch::handBackFilePath() + ".taking");
    }
    StoreSandbox store;
};

TEST_F(TakeInTest, HandedBackValuesReachTheStoreAndTheFileGoes)
{
    ASSERT_EQ(settings::GameKey().fillFirstRun(), platform::kErrorSuccess);
    ASSERT_EQ(settings::GameKey().write("Server1", "10.0.0.1"), platform::kErrorSuccess);
    ASSERT_EQ(settings::GameKey().write("KeptByTheLauncher", "x"), platform::kErrorSuccess);
    handBack(winebridge::encode(
        winebridge::Values{{"Graphic", "0"}, {"Music", "ON"}, {"NewOfTheClient", "caf\xc3\xa9"}}));
    launch::TakeInHandedBackSettings();
    EXPECT_EQ(settings::GameKey().read("Graphic"), "0");
    EXPECT_EQ(settings::GameKey().read("MUSIC"), "ON");
    EXPECT_EQ(settings::GameKey().read("NewOfTheClient"), "caf\xc3\xa9");
    EXPECT_EQ(settings::GameKey().read("Server1"), "10.0.0.1");    // not handed back: kept
    EXPECT_EQ(settings::GameKey().read("KeptByTheLauncher"), "x"); // never deleted
    EXPECT_FALSE(handBackLeft());
    launch::TakeInHandedBackSettings(); // nothing more to take
    EXPECT_EQ(settings::GameKey().read("Graphic"), "0");
}

TEST_F(TakeInTest, AStoreWithoutTheKeyGetsIt)
{
    handBack(winebridge::encode(winebridge::Values{{"Graphic", "1"}}));
    launch::TakeInHandedBackSettings();
    EXPECT_EQ(settings::GameKey().read("Graphic"), "1");
    EXPECT_FALSE(handBackLeft());
}

TEST_F(TakeInTest, ADamagedFileChangesNothingAndGoes)
{
    ASSERT_EQ(settings::GameKey().fillFirstRun(), platform::kErrorSuccess);
    std::string damaged =
        winebridge::encode(winebridge::Values{{"Graphic", "0"}, {"Network", "3"}});
    damaged.resize(damaged.size() - 3);
    handBack(damaged);
    launch::TakeInHandedBackSettings();
    EXPECT_EQ(settings::GameKey().read("Graphic"), "3");
    EXPECT_EQ(settings::GameKey().read("Network"), "1");
    EXPECT_FALSE(handBackLeft());
}

TEST_F(TakeInTest, WhatTheStoreCannotTakeNowIsKeptForTheNextStart)
{
    const std::string storeFile = store.folder() + "/registry.sqlite";
    std::ofstream(storeFile, std::ios::binary) << std::string(4096, 'z'); // not a store
    handBack(winebridge::encode(winebridge::Values{{"Graphic", "0"}}));
    launch::TakeInHandedBackSettings();
    EXPECT_TRUE(handBackLeft());
    // A newer hand-back meanwhile: both are taken in, the newer last, once the store is sound.
    fs::remove(storeFile);
    handBack(winebridge::encode(winebridge::Values{{"Graphic", "2"}, {"Network", "0"}}));
    launch::TakeInHandedBackSettings();
    EXPECT_EQ(settings::GameKey().read("Graphic"), "2");
    EXPECT_EQ(settings::GameKey().read("Network"), "0");
    EXPECT_FALSE(handBackLeft());
}

// The store's folder is the player's own, so only the player (or root) could put these there;
// they are refused all the same, and each is left as it was.
TEST_F(TakeInTest, AnythingButAFileOfThePlayersOwnIsLeftAsItIs)
{
    ASSERT_EQ(settings::GameKey().fillFirstRun(), platform::kErrorSuccess);
    const std::string file = launch::handBackFilePath(), taking = file + ".taking";
    const std::string valid = winebridge::encode(winebridge::Values{{"Graphic", "0"}});
    const std::string elsewhere = store.folder() + "-elsewhere";
    passwd *nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    struct Case {
        const char *what;
        std::function<void()> plant;
    } cases[] = {
        {"a link to a hand-back", [&] { fs::create_symlink(elsewhere, file); }},
        {"a second name of another file", [&] { fs::create_hard_link(elsewhere, file); }},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
        {"a link where it is taken to",
         [&] {
             handBack(valid);
             fs::create_symlink(elsewhere, taking);
         }},
        {"another user's file",
         [&] {
             handBack(valid);
             if (nobody) {
                 ASSERT_EQ(chown(file.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "another user's file" && !nobody)
            continue; // only root can give a file away
        std::ofstream(elsewhere) << valid;
        c.plant();
        struct stat before[2] = {}, after[2] = {};
        lstat(file.c_str(), &before[0]);
        lstat(taking.c_str(), &before[1]);
        launch::TakeInHandedBackSettings();
        EXPECT_EQ(settings::GameKey().read("Graphic"), "3");
        EXPECT_EQ(storetest::fileBytes(elsewhere), valid);
        lstat(file.c_str(), &after[0]);
        lstat(taking.c_str(), &after[1]);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(before[i].st_ino == after[i].st_ino &&
                        before[i].st_mode == after[i].st_mode)
                << i;
        fs::remove(file);
        fs::remove(taking);
        fs::remove(elsewhere);
    }
}

TEST_F(TakeInTest, WhatABridgeLeftWhileItWroteGoesOnceItIsOld)
{
    const std::string file = launch::handBackFilePath();
    const std::string old = file + "." + std::string(32, 'a') + ".part",
                      fresh = file + "." + std::string(32, 'b') + ".part",
                      link = file + "." + std::string(32, 'c') + ".part",
                      otherName = file + ".0123.part", elsewhere = store.folder() + "-elsewhere";
    for (const std::string &path : {old, fresh, otherName, elsewhere})
        std::ofstream(path) << "x";
    fs::create_symlink(elsewhere, link);
    const timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    for (const std::string &path : {old, otherName, link, elsewhere})
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), twoHoursAgo, AT_SYMLINK_NOFOLLOW), 0);
    launch::TakeInHandedBackSettings();
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh)); // a bridge may be writing it
    EXPECT_TRUE(fs::exists(otherName));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(elsewhere));
    fs::remove(elsewhere);
}

TEST_F(TakeInTest, NothingIsHandedBackWithoutAStoreFolderThatPassesTheStoresCheck)
{
    handBack(winebridge::encode(winebridge::Values{{"Graphic", "1"}}));
    const std::string planted = launch::handBackFilePath();
    const std::string kept[] = {std::getenv("HOME") ? std::getenv("HOME") : "",
                                std::getenv("KRL_STORE_DIR")};
    // Others may write the folder: the store refuses it, and so does the hand-back.
    ASSERT_EQ(chmod(store.folder().c_str(), 0777), 0);
    EXPECT_EQ(launch::handBackFilePath(), "");
    launch::TakeInHandedBackSettings();
    EXPECT_TRUE(fs::exists(planted));
    // No home, and so no store.
    unsetenv("KRL_STORE_DIR");
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(launch::handBackFilePath(), "");
    setenv("HOME", kept[0].c_str(), 1);
    setenv("KRL_STORE_DIR", kept[1].c_str(), 1);
    ASSERT_EQ(chmod(store.folder().c_str(), 0700), 0);
    EXPECT_EQ(launch::handBackFilePath(), planted);
}

TEST(WinePrefixTest, NamedElseFoundAboveTheClientElseWinesDefault)
{
    const fs::path root = fs::temp_directory_path() / ("krl-prefix-" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path prefix = root / "games prefix";
    const fs::path client = prefix / "drive_c" / "Games" / "Kestrin Realm";
    const fs::path nested = client / "inner" / "drive_c" / "x"; // no prefix marks above it
    const fs::path plain = root / "elsewhere" / "drive_c_not" / "Kestrin";
    for (const fs::path &folder : {client, nested, plain, prefix / "dosdevices"})
        fs::create_directories(folder);
    const char *previous = std::getenv("WINEPREFIX");
    const std::string kept = previous ? previous : "";

    unsetenv("WINEPREFIX");
    EXPECT_EQ(launch::winePrefixFor(client.string()), prefix.string());
    EXPECT_EQ(launch::winePrefixFor(nested.string()), prefix.string());
    EXPECT_EQ(launch::winePrefixFor((prefix / "drive_c").string()), prefix.string());
    EXPECT_EQ(launch::winePrefixFor(plain.string()), "");
    EXPECT_EQ(launch::winePrefixFor(prefix.string()), ""); // the prefix itself is no client
    fs::create_symlink(client, root / "link");
    EXPECT_EQ(launch::winePrefixFor((root / "link").string()), prefix.string());
    // A folder on the way that is a link to another place: the path as given names the prefix.
    const fs::path games = root / "other disk" / "Games";
    fs::create_directories(games / "Kestrin Realm");
    fs::create_symlink(games, prefix / "drive_c" / "Linked Games");
    const fs::path linked = prefix / "drive_c" / "Linked Games" / "Kestrin Realm";
    EXPECT_EQ(launch::winePrefixFor(linked.string()), prefix.string());

    // The working folder as named: $PWD when it is this folder, else the physical path.
    const fs::path here = fs::current_path();
    const char *pwd = std::getenv("PWD");
    const std::string keptPwd = pwd ? pwd : "";
    fs::current_path(linked);
    for (const auto &[named, expected] :
         {std::pair{linked.string(), linked.string()},
          std::pair{client.string(), fs::canonical(linked).string()},
          std::pair{std::string("relative/path"), fs::canonical(linked).string()}}) {
        setenv("PWD", named.c_str(), 1);
        EXPECT_EQ(platform::namedWorkingFolder(), expected) << named;
    }
    fs::current_path(here);
    setenv("PWD", keptPwd.c_str(), 1);

    setenv("WINEPREFIX", "/somewhere/else", 1);
    EXPECT_EQ(launch::winePrefixFor(client.string()), "/somewhere/else");

    if (previous)
        setenv("WINEPREFIX", kept.c_str(), 1);
    else
        unsetenv("WINEPREFIX");
    fs::remove_all(root);
}

} // namespace
