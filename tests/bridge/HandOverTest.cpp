// What the launcher and the Wine bridge tell each other, the taking-in of what the bridge handed
// back, and the choice of the Wine prefix: plain files in temp folders and a private store.
#include "winebridge/HandOver.h"
#include "platform/clientstart.h"
#include "settings/ClientSettings.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tests/support/ReadResultPrinter.h"
#include "tests/support/StoreSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
        std::ofstream(platform::handBackFilePath(), std::ios::binary) << content;
    }
    bool handBackLeft() const
    {
        return fs::exists(platform::handBackFilePath()) ||
               fs::exists(platform::handBackFilePath() + ".taking");
    }
    StoreSandbox store;
};

TEST_F(TakeInTest, HandedBackValuesReachTheStoreAndTheFileGoes)
{
    settings::FirstRunFill();
    settings::WriteGameValue("Server1", "10.0.0.1");
    settings::WriteGameValue("KeptByTheLauncher", "x");
    handBack(winebridge::encode(
        winebridge::Values{{"Graphic", "0"}, {"Music", "ON"}, {"NewOfTheClient", "caf\xc3\xa9"}}));
    settings::TakeInHandedBackSettings();
    EXPECT_EQ(settings::ReadGameValue("Graphic"), "0");
    EXPECT_EQ(settings::ReadGameValue("MUSIC"), "ON");
    EXPECT_EQ(settings::ReadGameValue("NewOfTheClient"), "caf\xc3\xa9");
    EXPECT_EQ(settings::ReadGameValue("Server1"), "10.0.0.1");    // not handed back: kept
    EXPECT_EQ(settings::ReadGameValue("KeptByTheLauncher"), "x"); // never deleted
    EXPECT_FALSE(handBackLeft());
    settings::TakeInHandedBackSettings(); // nothing more to take
    EXPECT_EQ(settings::ReadGameValue("Graphic"), "0");
}

TEST_F(TakeInTest, AStoreWithoutTheKeyGetsIt)
{
    handBack(winebridge::encode(winebridge::Values{{"Graphic", "1"}}));
    settings::TakeInHandedBackSettings();
    EXPECT_EQ(settings::ReadGameValue("Graphic"), "1");
    EXPECT_FALSE(handBackLeft());
}

TEST_F(TakeInTest, ADamagedFileChangesNothingAndGoes)
{
    settings::FirstRunFill();
    std::string damaged =
        winebridge::encode(winebridge::Values{{"Graphic", "0"}, {"Network", "3"}});
    damaged.resize(damaged.size() - 3);
    handBack(damaged);
    settings::TakeInHandedBackSettings();
    EXPECT_EQ(settings::ReadGameValue("Graphic"), "3");
    EXPECT_EQ(settings::ReadGameValue("Network"), "1");
    EXPECT_FALSE(handBackLeft());
}

TEST_F(TakeInTest, WhatTheStoreCannotTakeNowIsKeptForTheNextStart)
{
    const std::string storeFile = store.folder() + "/registry.sqlite";
    std::ofstream(storeFile, std::ios::binary) << std::string(4096, 'z'); // not a store
    handBack(winebridge::encode(winebridge::Values{{"Graphic", "0"}}));
    settings::TakeInHandedBackSettings();
    EXPECT_TRUE(handBackLeft());
    // A newer hand-back meanwhile: both are taken in, the newer last, once the store is sound.
    fs::remove(storeFile);
    handBack(winebridge::encode(winebridge::Values{{"Graphic", "2"}, {"Network", "0"}}));
    settings::TakeInHandedBackSettings();
    EXPECT_EQ(settings::ReadGameValue("Graphic"), "2");
    EXPECT_EQ(settings::ReadGameValue("Network"), "0");
    EXPECT_FALSE(handBackLeft());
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
    EXPECT_EQ(platform::winePrefixFor(client.string()), prefix.string());
    EXPECT_EQ(platform::winePrefixFor(nested.string()), prefix.string());
    EXPECT_EQ(platform::winePrefixFor((prefix / "drive_c").string()), prefix.string());
    EXPECT_EQ(platform::winePrefixFor(plain.string()), "");
    EXPECT_EQ(platform::winePrefixFor(prefix.string()), ""); // the prefix itself is no client
    fs::create_symlink(client, root / "link");
    EXPECT_EQ(platform::winePrefixFor((root / "link").string()), prefix.string());
    // A folder on the way that is a link to another place: the path as given names the prefix.
    const fs::path games = root / "other disk" / "Games";
    fs::create_directories(games / "Kestrin Realm");
    fs::create_symlink(games, prefix / "drive_c" / "Linked Games");
    const fs::path linked = prefix / "drive_c" / "Linked Games" / "Kestrin Realm";
    EXPECT_EQ(platform::winePrefixFor(linked.string()), prefix.string());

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
    EXPECT_EQ(platform::winePrefixFor(client.string()), "/somewhere/else");

    if (previous)
        setenv("WINEPREFIX", kept.c_str(), 1);
    else
        unsetenv("WINEPREFIX");
    fs::remove_all(root);
}

} // namespace
