// Where a launcher started outside a client folder runs: the search of a player's Wine prefixes
// and ~/Games, the folder chosen last, and the choice among them. Client folders are planted in
// a home folder of the test's own.
#include "app/core/ClientFolders.h"
#include "app/core/LauncherConfig.h"
#include "app/core/SteamLibraries.h"
#include "tests/support/FakeHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Steam's library list as Steam writes it: the first library is Steam's own folder.
void writeLibraryFolders(const FakeHome &home, const std::string &steam, const std::string &library)
{
    fs::create_directories(home / (steam + "/steamapps"));
    std::ofstream(home / (steam + "/steamapps/libraryfolders.vdf"))
        << "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" << home / steam
        << "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
        << "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" << library << "\"\n\t}\n}\n";
}

// `path` (not a link's target) as last modified an hour ago; its change time is now.
void setHourAgo(const std::string &path)
{
    const timespec hourAgo{std::time(nullptr) - 3600, 0}, times[2] = {hourAgo, hourAgo};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Every folder below `root` (not through links) as last changed an hour ago, as a player's
// folders mostly are: the search remembers only folders that did not change just now.
void ageFolders(const std::string &root)
{
    setHourAgo(root);
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_directory() && !entry.is_symlink())
            setHourAgo(entry.path());
}

std::string contentOf(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ClientSearchTest, FindsClientsWhereWineAndTheGameManagersKeepPrefixes)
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
        {".var/app/com.usebottles.bottles/data/bottles/bottles/KR/drive_c/Games/KR", true},
        {".PlayOnLinux/wineprefix/KR/drive_c/Games/KR", true},
        {"Games/Heroic/Prefixes/default/KestrinRealm/drive_c/Program Files (x86)/Halvane "
         "Studios/KestrinRealm",
         true},
        {".local/share/Steam/steamapps/compatdata/2871203948/pfx/drive_c/Games/KR", true},
        {".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx/"
         "drive_c/KR",
         true},
        // Depth is no bound: a client deep in a prefix is found.
        {".wine/drive_c/a/b/c/d/e/f/g/KR", true},
        {"Games/a/b/c/d/e/f/KR", true},
        // Places that are no prefix.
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

TEST_F(ClientSearchTest, FindsClientsInEverySteamLibraryThatSteamNames)
{
    // A second library on another disk, as Steam lists it; the link ~/.steam/steam leads to the
    // same Steam folder, which is read once.
    FakeHome disk;
    writeLibraryFolders(home, ".local/share/Steam", disk / "SteamLibrary");
    fs::create_directories(home / ".steam");
    fs::create_directory_symlink(home / ".local/share/Steam", home / ".steam/steam");
    const std::string own = home.plantClient(".local/share/Steam/steamapps/compatdata/1/pfx/KR");
    const std::string other =
        disk.plantClient("SteamLibrary/steamapps/compatdata/2/pfx/drive_c/Games/KR");
    Folders both{own, other};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(app::findClientFolders(home.path()), both);
    EXPECT_EQ(app::steamLibraries(home.path()),
              (Folders{home / ".local/share/Steam", disk / "SteamLibrary"}));
}

TEST(SteamLibrariesTest, PathsAreReadFromTheLibraryListWithItsEscapesUndone)
{
    struct Case {
        const char *text;
        Folders paths;
    };
    const Case cases[] = {
        {"\"libraryfolders\" { \"0\" { \"path\" \"/a\" } \"1\" { \"PATH\" \"/b c\" } }",
         {"/a", "/b c"}},
        {"\"libraryfolders\" { \"0\" { \"path\" \"D:\\\\Steam \\\"x\\\"\" } }",
         {"D:\\Steam \"x\""}},
        // A block named path, a comment and a text cut short name no library.
        {"\"path\" { \"a\" \"b\" } // \"path\" \"/c\"\n \"path\" \"/d", {"/d"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::libraryPathsInVdf(c.text), c.paths) << c.text;
}

TEST(ClientFolderLabelTest, FoundFolderIsNamedByItsManagerPrefixAndPlaceInside)
{
    const std::string home = "/home/p";
    struct Case {
        const char *folder;
        const char *manager, *prefix, *inside;
    };
    const Case cases[] = {
        {"/home/p/.wine/drive_c/Games/KR", "Wine", ".wine", "C:\\Games\\KR"},
        {"/home/p/.local/share/wineprefixes/kr/drive_c/KR", "Wine", "kr", "C:\\KR"},
        {"/home/p/.local/share/bottles/bottles/Games/drive_c/KR", "Bottles", "Games", "C:\\KR"},
        {"/home/p/.var/app/com.usebottles.bottles/data/bottles/bottles/B/drive_c/KR", "Bottles",
         "B", "C:\\KR"},
        {"/home/p/.PlayOnLinux/wineprefix/KR/drive_c/KR", "PlayOnLinux", "KR", "C:\\KR"},
        {"/home/p/Games/Heroic/Prefixes/default/Kestrin/drive_c/KR", "Heroic", "Kestrin", "C:\\KR"},
        {"/home/p/Games/kestrin-realm/drive_c/Program Files/KR", "Lutris", "kestrin-realm",
         "C:\\Program Files\\KR"},
        {"/mnt/SteamLibrary/steamapps/compatdata/42/pfx/drive_c/KR", "Steam", "42", "C:\\KR"},
        // Not in a prefix: the folder, from the home folder when it is below it.
        {"/home/p/Games/KestrinRealm", "", "", "~/Games/KestrinRealm"},
        {"/opt/KR", "", "", "/opt/KR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const app::ClientFolderLabel label = app::describeClientFolder(c.folder, home);
        EXPECT_EQ(label.manager, c.manager);
        EXPECT_EQ(label.prefix, c.prefix);
        EXPECT_EQ(label.inside, c.inside);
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
    // More entries in a prefix than the walk reads: it stops, finding what it met before, and it
    // met the shallow folders of every place first, so one crowded prefix hides no other.
    const std::string early = home.plantClient(".wine/drive_c/KR");
    const std::string crowded = home / ".wine/drive_c/B/C/";
    fs::create_directories(crowded);
    std::ofstream(crowded + "0") << "";
    for (std::size_t i = 1; i < app::MaxSearchEntries + 10; ++i)
        fs::create_hard_link(crowded + "0", crowded + std::to_string(i));
    home.plantClient(".wine/drive_c/B/C/D/KR"); // below the crowded folder: never reached
    const std::string games = home.plantClient("Games/KR");
    EXPECT_EQ(app::findClientFolders(home.path()), (Folders{early, games}));
}

TEST_F(ClientSearchTest, WideLevelEndsAtTheBudgetInItsOwnOrder)
{
    // Three hundred folders side by side, read together on several threads: the budget ends in
    // the same folder as when they are read one by one, in name order, so a client early among
    // them is found and one past the end is not, however the threads went.
    const std::string level = home / ".wine/drive_c/";
    fs::create_directories(level + "F000");
    std::ofstream(level + "F000/0") << "";
    for (int folder = 0; folder < 300; ++folder) {
        char name[8];
        std::snprintf(name, sizeof name, "F%03d", folder);
        fs::create_directories(level + name);
        for (int file = 0; file < 150; ++file)
            if (folder || file)
                fs::create_hard_link(level + "F000/0", level + name + "/" + std::to_string(file));
    }
    const std::string early = home.plantClient(".wine/drive_c/F003");
    home.plantClient(".wine/drive_c/F290"); // 290 folders of 152 entries: past the budget
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(app::findClientFolders(home.path()), Folders{early});

    // Remembered, and then 30 folders of the level emptied: the budget now reaches past F290,
    // which the search with its memory reads as the walk without it does.
    ageFolders(home.path());
    const std::string memory = app::searchMemoryFile();
    ASSERT_EQ(app::findClientFolders(home.path(), memory), Folders{early});
    for (int folder = 10; folder < 40; ++folder)
        for (int file = 0; file < 150; ++file)
            fs::remove(level + "F0" + std::to_string(folder) + "/" + std::to_string(file));
    EXPECT_EQ(app::findClientFolders(home.path(), memory), (Folders{early, level + "F290"}));
}

TEST_F(ClientSearchTest, MemoryOfTheLastSearchFindsWhatAWalkWithoutItFinds)
{
    // What changed since the last search, in a home of the same folders each time: the search
    // with its memory finds what the walk without memory finds, each change right after the
    // search that remembered the folders (within the same tick of the folders' clock).
    struct Case {
        const char *change;
        std::function<void(FakeHome &)> apply;
        Folders found; // relative to the home
    };
    const Case cases[] = {
        {"nothing", [](FakeHome &) {}, {".wine/drive_c/Games/KR"}},
        {"a client installed where there was none",
         [](FakeHome &home) { home.plantClient("Games/Other/sub"); },
         {".wine/drive_c/Games/KR", "Games/Other/sub"}},
        {"the client removed",
         [](FakeHome &home) { fs::remove(home / ".wine/drive_c/Games/KR/VKR.exe"); },
         {}},
        {"the client's folder renamed",
         [](FakeHome &home) {
             fs::rename(home / ".wine/drive_c/Games/KR", home / ".wine/drive_c/Games/KR2");
         },
         {".wine/drive_c/Games/KR2"}},
        {"a new prefix",
         [](FakeHome &home) { home.plantClient(".wine-kr/drive_c/KR"); },
         {".wine-kr/drive_c/KR", ".wine/drive_c/Games/KR"}},
        {"a client installed and the folder's time set back",
         [](FakeHome &home) {
             home.plantClient("Games/Other/sub");
             setHourAgo(home / "Games/Other/sub");
         },
         {".wine/drive_c/Games/KR", "Games/Other/sub"}},
        {"a folder made a link to the client's",
         [](FakeHome &home) {
             fs::remove_all(home / "Games/Other");
             fs::create_directory_symlink(home / ".wine/drive_c/Games/KR", home / "Games/Other");
             setHourAgo(home / "Games");
         },
         {".wine/drive_c/Games/KR"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        FakeHome fresh;
        fresh.plantClient(".wine/drive_c/Games/KR");
        fs::create_directories(fresh / "Games/Other/sub/deeper");
        ageFolders(fresh.path());
        const std::string memory = app::searchMemoryFile();
        ASSERT_EQ(app::findClientFolders(fresh.path(), memory),
                  Folders{fresh / ".wine/drive_c/Games/KR"});
        ASSERT_TRUE(fs::exists(memory));
        c.apply(fresh);
        Folders expected;
        for (const std::string &folder : c.found)
            expected.push_back(fresh / folder);
        EXPECT_EQ(app::findClientFolders(fresh.path()), expected);
        EXPECT_EQ(app::findClientFolders(fresh.path(), memory), expected);
        // And once more, from the memory that the search after the change kept.
        EXPECT_EQ(app::findClientFolders(fresh.path(), memory), expected);
    }
}

TEST_F(ClientSearchTest, MemoryIsTakenWhileItsFolderStandsAndIsOwnerOnly)
{
    const std::string client = home.plantClient(".wine/drive_c/Games/KR");
    const std::string memory = app::searchMemoryFile();
    EXPECT_EQ(memory, home / ".cache/kestrin-launcher/client-search");
    ageFolders(home.path());
    ASSERT_EQ(app::findClientFolders(home.path(), memory), Folders{client});
    struct stat info {
    };
    ASSERT_EQ(stat(memory.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((home / ".cache/kestrin-launcher").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::string kept = contentOf(memory);

    // A memory cut short anywhere is taken as far as it holds whole folders, or not at all.
    for (std::size_t size = 0; size < kept.size(); ++size) {
        std::ofstream(memory, std::ios::binary | std::ios::trunc) << kept.substr(0, size);
        ASSERT_EQ(app::findClientFolders(home.path(), memory), Folders{client}) << size;
    }

    // A standing folder is taken from the memory unread: one that names the client's folder
    // otherwise leads the walk astray, until the folder holding it changes.
    std::string astray = kept;
    const std::size_t name = astray.find(std::string("\0KR\0", 4));
    ASSERT_NE(name, std::string::npos);
    astray[name + 2] = 'X';
    std::ofstream(memory, std::ios::binary | std::ios::trunc) << astray;
    EXPECT_EQ(app::findClientFolders(home.path(), memory), Folders{});
    fs::create_directory(home / ".wine/drive_c/Games/New");
    EXPECT_EQ(app::findClientFolders(home.path(), memory), Folders{client});

    // Another user's memory, or one in a folder that others may write, is not taken.
    std::ofstream(memory, std::ios::binary | std::ios::trunc) << astray;
    chmod((home / ".cache/kestrin-launcher").c_str(), 0777);
    EXPECT_EQ(app::findClientFolders(home.path(), memory), Folders{client});
    chmod((home / ".cache/kestrin-launcher").c_str(), 0700);
    // Without a place to keep it, the search runs as without memory.
    EXPECT_EQ(app::findClientFolders(home.path(), ""), Folders{client});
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
