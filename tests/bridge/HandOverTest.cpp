// What the launcher and the Wine bridge tell each other, the taking-in of what the bridge handed
// back, and the choice of the Wine prefix: plain files in temp folders and a private store.
#include "handover/HandOver.h"
#include "launch/ClientStart.h"
#include "launch/StoreKey.h"
#include "launch/WineSetup.h"
#include "platform/paths.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"
#include "tests/support/KeyTreePrinter.h"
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

// The key as the bridge reads it from Wine: texts in the key itself, as the client writes them.
winebridge::HandBack textsBack(const std::vector<std::pair<std::string, std::string>> &texts)
{
    // The tree starts with one entry whose name is empty, standing for the key itself, so front()
    // is always there to take the values.
    winebridge::HandBack back{"/home/p/.wine", winebridge::KeyTree{{"", {}}}};
    for (const auto &[name, text] : texts)
        back.key->front().values.push_back({name, platform::kRegSz, text});
    return back;
}

// Each field goes through encode and decodeHandOver and must come back equal, byte for byte. The
// texts hold what a format of lengths and separators could trip over: spaces, colons, commas, line
// ends, NUL and bytes above 127.
TEST(HandOverTest, EveryByteOfEveryFieldComesThrough)
{
    using namespace std::string_literals;
    winebridge::HandOver sent;
    sent.program = "VKR.exe";
    sent.clientFolder = "/home/p/Games/Kestrin Realm";
    sent.windowStyle = 3;
    sent.handBackFile = "/home/p/.local/share/kestrin-launcher/wine-handback";
    sent.prefix = "/home/p/.wine-kr";
    sent.keyPath = "SOFTWARE\\Halvane Studios\\KestrinRealm";
    sent.keyExists = true;
    // The s suffix makes std::string literals, which keep an embedded NUL; a plain literal would
    // end at it and the case would test nothing. "Name with 12:colons," looks like a length prefix
    // inside a name, and 0xffffffff is the largest type that 32 bits hold.
    sent.key = {{"",
                 {{"Server1", 1, ""},
                  {"Graphic", 1, "2"},
                  {"Odd", 2, "a,b:3:c,\n\r\0z"s},
                  {"Name with 12:colons,", 1, "caf\xc3\xa9 $(rm -rf ~) `x` \"'"},
                  {"Every type's number", 0xffffffffu, "\x00\xff"s}}},
                {"Sub\\Deeper", {{"", 4, "\x01\x00\x00\x00"s}}}};
    // Three states that must stay apart: no last hand-back, one with content, and one that is an
    // empty tree. A decoder that turned the empty tree into "none" would fail at the last
    // comparison.
    for (const std::optional<winebridge::KeyTree> &last :
         {std::optional<winebridge::KeyTree>(), std::optional(sent.key),
          std::optional(winebridge::KeyTree{})}) {
        sent.lastHandBack = last;
        std::optional<winebridge::HandOver> got = winebridge::decodeHandOver(encode(sent));
        // Ends the test here on a refusal, since the lines below dereference the result.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->program, sent.program);
        EXPECT_EQ(got->clientFolder, sent.clientFolder);
        EXPECT_EQ(got->windowStyle, 3);
        EXPECT_EQ(got->handBackFile, sent.handBackFile);
        EXPECT_EQ(got->prefix, sent.prefix);
        EXPECT_EQ(got->keyPath, sent.keyPath);
        EXPECT_TRUE(got->keyExists);
        EXPECT_EQ(got->key, sent.key);
        EXPECT_EQ(got->lastHandBack, last);
    }
    // The same distinction for the other message: a key that is absent (nullopt) against a key
    // tree without entries, and an empty prefix as well.
    for (const winebridge::HandBack &back :
         {winebridge::HandBack{"/p", sent.key}, winebridge::HandBack{"", std::nullopt},
          winebridge::HandBack{"/p", winebridge::KeyTree{}}})
        EXPECT_EQ(winebridge::decodeHandBack(winebridge::encode(back)), back);
}

TEST(HandOverTest, AnythingButAWholeMessageIsRefused)
{
    winebridge::HandOver sent;
    sent.key = {{"", {{"Graphic", 1, "2"}}}};
    const std::string whole = encode(sent);
    const std::string values = winebridge::encode(textsBack({{"Graphic", "2"}}));
    // Tries each proper prefix of the message, from the empty string up to all but the last byte;
    // the cut length is printed on failure.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(winebridge::decodeHandOver(whole.substr(0, cut))) << cut;
    for (std::size_t cut = 0; cut < values.size(); ++cut)
        EXPECT_FALSE(winebridge::decodeHandBack(values.substr(0, cut))) << cut;
    for (const std::string &bad : {whole + "x", values + "0:,", values, std::string("garbage"),
                                   std::string("99999999999:x,")})
        EXPECT_FALSE(winebridge::decodeHandOver(bad)) << bad;
    EXPECT_FALSE(winebridge::decodeHandBack(whole)); // the other kind of message
    // A field is written as length, colon, text, comma. Each replacement keeps the length right
    // ("-1" has 2 characters, "9999999999" has 10), so the refusal must come from the number
    // itself: negative, or above the 4294967295 that 32 bits hold. The third pair starts at the
    // name so that it hits the number right after "Graphic" and not the first "1:1," of the
    // message.
    for (const auto &[from, to] : {std::pair{"1:1,", "2:-1,"}, std::pair{"1:1,", "10:9999999999,"},
                                   std::pair{"7:Graphic,1:1,", "7:Graphic,2:-1,"}}) {
        std::string damaged = values;
        // replace throws when find has no match, so a change of the format that drops these fields
        // shows up here instead of passing unnoticed.
        damaged.replace(damaged.find(from), std::string(from).size(), to);
        EXPECT_FALSE(winebridge::decodeHandBack(damaged)) << damaged;
    }
    // A hand-back of the launcher before types travelled: refused whole, never read in part.
    EXPECT_FALSE(winebridge::decodeHandBack("21:kestrin-wine-values 1,1:1,7:Graphic,1:0,"));
}

// GoogleTest builds a new fixture object for each test, so each one gets its own StoreSandbox and
// sees no hand-back or value of another.
class TakeInTest : public ::testing::Test
{
protected:
    void handBack(const std::string &content)
    {
        // The temporary stream is closed at the end of the statement, so the content is on file
        // before the take-in reads it.
        std::ofstream(launch::handBackFilePath(), std::ios::binary) << content;
    }
    bool handBackLeft() const
    {
        // A hand-back is moved to the ".taking" name while it is taken in, so one that was kept
        // may lie under either name.
        return fs::exists(launch::handBackFilePath()) ||
               fs::exists(launch::handBackFilePath() + ".taking");
    }
    StoreSandbox store;
};

TEST_F(TakeInTest, TheStoreMirrorsTheHandedBackKeyAndTheFileGoes)
{
    using namespace std::string_literals;
    ASSERT_EQ(settings::GameKey().fillFirstRun(), platform::kErrorSuccess);
    ASSERT_EQ(settings::GameKey().write("Server1", "10.0.0.1"), platform::kErrorSuccess);
    ASSERT_EQ(settings::GameKey().write("DeletedByTheClient", "x"), platform::kErrorSuccess);
    // The hand-back has no such sub-key, so the comparison of the whole tree below also proves
    // that sub-keys go, not just values.
    std::string sub = settings::GameKeyPath + "\\Deleted sub-key";
    ASSERT_EQ(Reg::CreateKeyPath(sub), platform::kErrorSuccess);
    winebridge::HandBack back =
        textsBack({{"Graphic", "0\0"s}, {"Music", "ON"}, {"NewOfTheClient", "caf\xc3\xa9"}});
    // A value that is not text and a sub-key with a text type of another number: both must keep
    // type and raw bytes, the closing NUL included.
    back.key->front().values.push_back({"Level", 4, "\x07\x00\x00\x00"s});
    back.key->push_back({"New sub-key", {{"Path", 2, "%APPDATA%\\vkr\0"s}}});
    handBack(winebridge::encode(back));
    launch::TakeInHandedBackSettings();
    std::optional<winebridge::KeyTree> stored;
    ASSERT_EQ(launch::readStoreKey(stored), platform::kErrorSuccess);
    ASSERT_TRUE(stored);
    // The hand-back was put together out of name order ("Level" comes after "NewOfTheClient"), so
    // it goes through byName before it is compared with what the store returns.
    EXPECT_EQ(*stored, winebridge::byName(
                           *back.key)); // exactly what the client left, every type byte for byte
    // The stored bytes are "0" and a NUL; reading the value as text gives just "0".
    EXPECT_EQ(settings::GameKey().read("Graphic"), "0");
    EXPECT_EQ(settings::GameKey().read("NewOfTheClient"), "caf\xc3\xa9");
    // What the client deleted, the launcher's store no longer holds.
    EXPECT_EQ(settings::GameKey().read("DeletedByTheClient").status(),
              platform::kErrorFileNotFound);
    EXPECT_EQ(settings::GameKey().read("Server1").status(), platform::kErrorFileNotFound);
    EXPECT_EQ(launch::lastHandBack(back.prefix), winebridge::byName(*back.key)); // as Wine held it
    // The last hand-back is remembered for the prefix it came from, so one prefix never answers
    // for another.
    EXPECT_EQ(launch::lastHandBack("/another/prefix"), std::nullopt);
    EXPECT_FALSE(handBackLeft());
    launch::TakeInHandedBackSettings(); // nothing more to take
    EXPECT_EQ(settings::GameKey().read("Graphic"), "0");
}

// No fillFirstRun here: the store has no game key when the take-in starts, and must create it.
TEST_F(TakeInTest, AStoreWithoutTheKeyGetsIt)
{
    handBack(winebridge::encode(textsBack({{"Graphic", "1"}})));
    launch::TakeInHandedBackSettings();
    EXPECT_EQ(settings::GameKey().read("Graphic"), "1");
    EXPECT_FALSE(handBackLeft());
}

// The three missing bytes make the message unreadable as a whole. Both values in it differ from
// the first-run ones (Graphic "3", Network "1"), so a partial take-in would show. The file goes,
// because a later start could read it no better.
TEST_F(TakeInTest, ADamagedFileChangesNothingAndGoes)
{
    ASSERT_EQ(settings::GameKey().fillFirstRun(), platform::kErrorSuccess);
    std::string damaged = winebridge::encode(textsBack({{"Graphic", "0"}, {"Network", "3"}}));
    damaged.resize(damaged.size() - 3);
    handBack(damaged);
    launch::TakeInHandedBackSettings();
    EXPECT_EQ(settings::GameKey().read("Graphic"), "3");
    EXPECT_EQ(settings::GameKey().read("Network"), "1");
    EXPECT_FALSE(handBackLeft());
}

// Unlike a damaged hand-back, a valid one must outlive a store that fails: the fault lies in the
// store and may be gone at the next start.
TEST_F(TakeInTest, WhatTheStoreCannotTakeNowIsKeptForTheNextStart)
{
    const std::string storeFile = store.folder() + "/registry.sqlite";
    std::ofstream(storeFile, std::ios::binary) << std::string(4096, 'z'); // not a store
    handBack(winebridge::encode(textsBack({{"Graphic", "0"}})));
    launch::TakeInHandedBackSettings();
    EXPECT_TRUE(handBackLeft());
    // A newer hand-back meanwhile: both are taken in, the newer last, once the store is sound.
    fs::remove(storeFile);
    handBack(winebridge::encode(textsBack({{"Graphic", "2"}, {"Network", "0"}})));
    launch::TakeInHandedBackSettings();
    // Had the older hand-back been applied last, Graphic would be "0" here, and Network would be
    // gone, since a take-in mirrors the whole key.
    EXPECT_EQ(settings::GameKey().read("Graphic"), "2");
    EXPECT_EQ(settings::GameKey().read("Network"), "0");
    EXPECT_FALSE(handBackLeft());
}

// The store's folder is the player's own, so only the player (or root) could put these there;
// they are refused all the same, and each is left as it was.
TEST_F(TakeInTest, AnythingButAFileOfThePlayersOwnIsLeftAsItIs)
{
    // The first-run Graphic is "3" and the planted hand-back says "0", so reading "3" after each
    // case proves that nothing was taken in.
    ASSERT_EQ(settings::GameKey().fillFirstRun(), platform::kErrorSuccess);
    const std::string file = launch::handBackFilePath(), taking = file + ".taking";
    const std::string valid = winebridge::encode(textsBack({{"Graphic", "0"}}));
    const std::string elsewhere = store.folder() + "-elsewhere";
    // Only root may give a file away, so the other user is looked up only then; null makes the
    // loop skip that case.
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
             // Here the hand-back itself is a proper file, and the trap is the name it would be
             // moved to.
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
        // Written anew before plant runs, because the hard link needs an existing target and the
        // links should lead to a valid hand-back that would be accepted if followed.
        std::ofstream(elsewhere) << valid;
        c.plant();
        // Zeroed, so that a name missing both before and after compares equal, while one that
        // appears or vanishes does not. lstat looks at a link itself, not at its target.
        struct stat before[2] = {}, after[2] = {};
        lstat(file.c_str(), &before[0]);
        lstat(taking.c_str(), &before[1]);
        launch::TakeInHandedBackSettings();
        EXPECT_EQ(settings::GameKey().read("Graphic"), "3");
        // Shows that nothing was written through the link or the second name.
        EXPECT_EQ(storetest::fileBytes(elsewhere), valid);
        lstat(file.c_str(), &after[0]);
        lstat(taking.c_str(), &after[1]);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(before[i].st_ino == after[i].st_ino &&
                        before[i].st_mode == after[i].st_mode)
                << i;
        // remove takes away a link and not its target, and a missing name is no error, so the same
        // three lines clear up after each case. A leftover would make the next plant fail.
        fs::remove(file);
        fs::remove(taking);
        fs::remove(elsewhere);
    }
}

TEST_F(TakeInTest, WhatABridgeLeftWhileItWroteGoesOnceItIsOld)
{
    const std::string file = launch::handBackFilePath();
    // Only the first three names have the form of 32 characters between the dots; "0123" is too
    // short, so that file must stay however old it is.
    const std::string old = file + "." + std::string(32, 'a') + ".part",
                      fresh = file + "." + std::string(32, 'b') + ".part",
                      link = file + "." + std::string(32, 'c') + ".part",
                      otherName = file + ".0123.part", elsewhere = store.folder() + "-elsewhere";
    for (const std::string &path : {old, fresh, otherName, elsewhere})
        std::ofstream(path) << "x";
    fs::create_symlink(elsewhere, link);
    // 7200 seconds back. The fresh file keeps its present time, so age is the only difference
    // between it and the old one.
    const timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    // AT_SYMLINK_NOFOLLOW ages the link itself. Its target is aged too, so the link can't owe its
    // survival to being young on either count.
    for (const std::string &path : {old, otherName, link, elsewhere})
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), twoHoursAgo, AT_SYMLINK_NOFOLLOW), 0);
    launch::TakeInHandedBackSettings();
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh)); // a bridge may be writing it
    EXPECT_TRUE(fs::exists(otherName));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(elsewhere));
    // It lies beside the sandbox's folder, not in it, so the test removes it itself.
    fs::remove(elsewhere);
}

TEST_F(TakeInTest, NothingIsHandedBackWithoutAStoreFolderThatPassesTheStoresCheck)
{
    handBack(winebridge::encode(textsBack({{"Graphic", "1"}})));
    // Remembered while the folder still passes, because handBackFilePath gives an empty string
    // once it does not.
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
    // The same path again after the mode is back to 0700: the folder is checked at each call, and
    // an earlier refusal is not remembered.
    EXPECT_EQ(launch::handBackFilePath(), planted);
}

TEST(WinePrefixTest, NamedElseFoundAboveTheClientElseWinesDefault)
{
    // The process id keeps test processes that run at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("krl-prefix-" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path prefix = root / "games prefix";
    const fs::path client = prefix / "drive_c" / "Games" / "Kestrin Realm";
    const fs::path nested = client / "inner" / "drive_c" / "x"; // no prefix marks above it
    const fs::path plain = root / "elsewhere" / "drive_c_not" / "Kestrin";
    // The dosdevices folder beside drive_c is what marks a prefix here. "inner" has a drive_c but
    // no such mark, so the search from nested must pass it and go on up to "games prefix".
    // "drive_c_not" checks that the folder name is matched whole.
    for (const fs::path &folder : {client, nested, plain, prefix / "dosdevices"})
        fs::create_directories(folder);
    const char *previous = std::getenv("WINEPREFIX");
    // Copied at once, since the calls that change the environment may invalidate the pointer from
    // getenv; after that, previous only tells whether the variable was set.
    const std::string kept = previous ? previous : "";

    unsetenv("WINEPREFIX");
    EXPECT_EQ(launch::winePrefixFor(client.string()), prefix.string());
    EXPECT_EQ(launch::winePrefixFor(nested.string()), prefix.string());
    EXPECT_EQ(launch::winePrefixFor((prefix / "drive_c").string()), prefix.string());
    EXPECT_EQ(launch::winePrefixFor(plain.string()), "");
    EXPECT_EQ(launch::winePrefixFor(prefix.string()), ""); // the prefix itself is no client
    fs::create_symlink(client, root / "link");
    // The link's own path has no drive_c above it, so the prefix can be found only through the
    // folder it leads to.
    EXPECT_EQ(launch::winePrefixFor((root / "link").string()), prefix.string());
    // A folder on the way that is a link to another place: the path as given names the prefix.
    const fs::path games = root / "other disk" / "Games";
    fs::create_directories(games / "Kestrin Realm");
    fs::create_symlink(games, prefix / "drive_c" / "Linked Games");
    const fs::path linked = prefix / "drive_c" / "Linked Games" / "Kestrin Realm";
    // The reverse of the link above: the physical path runs through "other disk", outside any
    // prefix, so resolving links first would lose it.
    EXPECT_EQ(launch::winePrefixFor(linked.string()), prefix.string());

    // The working folder as named: $PWD when it is this folder, else the physical path.
    const fs::path here = fs::current_path();
    const char *pwd = std::getenv("PWD");
    const std::string keptPwd = pwd ? pwd : "";
    fs::current_path(linked);
    // In turn: PWD names this very folder through the link and is kept as it is; it names another
    // existing folder; it is not absolute. The last two give the physical path under "other disk".
    for (const auto &[named, expected] :
         {std::pair{linked.string(), linked.string()},
          std::pair{client.string(), fs::canonical(linked).string()},
          std::pair{std::string("relative/path"), fs::canonical(linked).string()}}) {
        setenv("PWD", named.c_str(), 1);
        EXPECT_EQ(platform::namedWorkingFolder(), expected) << named;
    }
    // Leaves the test's tree before it is removed at the end, so the process is not left in a
    // deleted working folder.
    fs::current_path(here);
    setenv("PWD", keptPwd.c_str(), 1);

    setenv("WINEPREFIX", "/somewhere/else", 1);
    // The variable wins even though the client lies inside a prefix that would be found.
    EXPECT_EQ(launch::winePrefixFor(client.string()), "/somewhere/else");

    if (previous)
        setenv("WINEPREFIX", kept.c_str(), 1);
    else
        unsetenv("WINEPREFIX");
    fs::remove_all(root);
}

} // namespace
