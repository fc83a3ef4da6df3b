// Where a launcher started outside a client folder runs: the search of a player's Wine prefixes
// and ~/Games, the folder chosen last, and the choice among them. Client folders are planted in
// a home folder of the test's own.
#include "app/core/ClientFolders.h"
#include "app/core/LauncherConfig.h"
#include "tests/support/FakeHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

namespace
{

// The test runs in a folder without a client, as a launcher started from the desktop's menu.
class ClientSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = fs::current_path();
        fs::create_directory(home / "elsewhere");
        fs::current_path(home / "elsewhere");
    }
    void TearDown() override { fs::current_path(previous_); }

    FakeHome home;

private:
    fs::path previous_;
};

TEST_F(ClientSearchTest, FindsClientsInWinePrefixesAndGamesOnly)
{
    struct Case {
        const char *where;
        bool found;
    };
    const Case cases[] = {
        {".wine/drive_c/Program Files (x86)/Halvane Studios/KestrinRealm", true},
        {".wine-kr/drive_c/Games/KestrinRealm", true},
        {"Games/KestrinRealm", true},
        {"Games/kestrin-realm/drive_c/Program Files (x86)/Halvane Studios/KestrinRealm", true},
        {".local/share/wineprefixes/kr/drive_c/Games/KestrinRealm", true},
        {".local/share/bottles/bottles/Games/drive_c/Program Files/Halvane/KR", true},
        {".PlayOnLinux/wineprefix/KR/drive_c/Games/KR", true},
        // Too deep for the bounded walk, and places that are no prefix.
        {".wine/drive_c/a/b/c/d/e/KR", false},
        {"Games/a/b/c/d/e/f/KR", false},
        {"Documents/KestrinRealm", false},
        {".cache/KestrinRealm", false},
        // Wine's own system folder is not searched.
        {".wine/drive_c/windows/KR", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        FakeHome fresh;
        const std::string folder = fresh.plantClient(c.where);
        EXPECT_EQ(app::findClientFolders(fresh.path()), c.found ? Folders{folder} : Folders{});
    }
}

TEST_F(ClientSearchTest, FollowsNoLinksListsEachFolderOnceAndSkipsWhatIsNoClient)
{
    const std::string client = home.plantClient(".wine/drive_c/Games/KR");
    // A prefix's drive letters lead to the whole file system, this home folder included.
    fs::create_directories(home / ".wine/dosdevices");
    fs::create_directory_symlink("/", home / ".wine/dosdevices/z:");
    fs::create_directory_symlink(home.path(), home / ".wine/drive_c/home");
    // The same prefix under a second name, as a player's link to it.
    fs::create_directory_symlink(home / ".wine", home / ".wine-link");
    // A client's own folders are not searched for another; a folder named VKR.exe is no client.
    home.plantClient(".wine/drive_c/Games/KR/wav/copy");
    fs::create_directories(home / "Games/NotAClient/VKR.exe");
    EXPECT_EQ(app::findClientFolders(home.path()), Folders{client});
}

TEST_F(ClientSearchTest, LargeHomeIsReadOnlyUpToTheEntryBudget)
{
    // More entries in a prefix than the walk reads: it stops, finding what it met before.
    const std::string early = home.plantClient(".wine/drive_c/KR");
    const std::string crowded = home / ".wine/drive_c/B/C/";
    fs::create_directories(crowded);
    std::ofstream(crowded + "0") << "";
    for (std::size_t i = 1; i < app::MaxSearchEntries + 10; ++i)
        fs::create_hard_link(crowded + "0", crowded + std::to_string(i));
    home.plantClient("Games/KR");
    EXPECT_EQ(app::findClientFolders(home.path()), Folders{early});
}

TEST_F(ClientSearchTest, ChoiceIsTheWorkingFolderTheRememberedOneTheOneFoundOrThePlayers)
{
    using Kind = app::ClientFolderChoice::Kind;
    // None found: the player is asked, with nothing listed.
    app::ClientFolderChoice choice = app::chooseClientFolder();
    EXPECT_EQ(choice.kind, Kind::Ask);
    EXPECT_EQ(choice.found, Folders{});

    const std::string first = home.plantClient(".wine/drive_c/Games/KR");
    choice = app::chooseClientFolder();
    EXPECT_EQ(choice.kind, Kind::Found);
    EXPECT_EQ(choice.folder, first);

    const std::string second = home.plantClient("Games/KestrinRealm");
    choice = app::chooseClientFolder();
    EXPECT_EQ(choice.kind, Kind::Ask);
    EXPECT_EQ(choice.found, (Folders{first, second}));

    // The folder chosen last comes before the search.
    ASSERT_TRUE(app::rememberFolder(second));
    choice = app::chooseClientFolder();
    EXPECT_EQ(choice.kind, Kind::Found);
    EXPECT_EQ(choice.folder, second);

    // Gone, or without its client: the search again.
    fs::remove(second + "/VKR.exe");
    choice = app::chooseClientFolder();
    EXPECT_EQ(choice.kind, Kind::Found);
    EXPECT_EQ(choice.folder, first);

    // A client in the working folder comes first of all.
    home.plantClient("elsewhere");
    EXPECT_EQ(app::chooseClientFolder().kind, Kind::Here);
}

TEST_F(ClientSearchTest, RememberedFolderIsKeptWholeAndOwnerOnly)
{
    EXPECT_EQ(app::rememberedFolderFile(), home / ".config/kestrin-launcher/client-folder");
    EXPECT_EQ(app::rememberedFolder(), std::nullopt);
    for (const std::string &folder :
         {home / "Games/Kestrin Realm", home / "Games/two\nlines", home / "Games/K\xf6nig"}) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(app::rememberFolder(folder));
        EXPECT_EQ(app::rememberedFolder(), folder);
    }
    struct stat info {
    };
    ASSERT_EQ(stat(app::rememberedFolderFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((home / ".config/kestrin-launcher").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(app::rememberedFolderFile() + ".new"));
    EXPECT_FALSE(app::rememberFolder("relative/folder"));

    // A file cut short (no line end) or not a path names no folder.
    for (const char *content : {"/cut/short", "relative\n", "\n"}) {
        std::ofstream(app::rememberedFolderFile(), std::ios::trunc) << content;
        EXPECT_EQ(app::rememberedFolder(), std::nullopt) << content;
    }
    // Without a home there is nothing to keep it in.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "relative", 1);
    EXPECT_EQ(app::rememberedFolderFile(), "");
    EXPECT_FALSE(app::rememberFolder(home / "Games/KR"));
}

} // namespace
