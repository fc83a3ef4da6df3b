// krreg's export into a folder that others may write: another user plants a link, a fifo or a
// file of their own at the export's name, and the export must leave them, and everything of the
// player's, as it was, and never hang. The planter and the player are two users without
// privileges, so the test runs as root (it is skipped otherwise).
#include "tests/support/StoreTestHelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const std::string kKey = "HKCU\\Software\\KrlSafeExport";
const std::string kPlayersOwn = "the player's own\n";
const std::string kTheirs = "the other user's\n";

// A user id that no account has, from `from` on.
uid_t freeUid(uid_t from)
{
    // getpwuid gives null for an id without an account, which ends the loop. SetUp starts the
    // second search one past the first result (61001 when 61000 is free), so the two users never
    // share an id.
    while (getpwuid(from))
        ++from;
    return from;
}

// One of the two numbers tells how the child ended: after exit(1) exitCode is 1 and signal 0,
// after its alarm exitCode is -1 and signal is SIGALRM.
struct UserRun {
    int exitCode = -1;
    int signal = 0;
    std::string err;
};

// Runs `argv` as the user `uid` (group of the same number, no other groups), umask 022, its
// standard error kept. The child bounds its own life: its alarm ends a run that hangs (on a fifo,
// say), and the test sees the signal instead of waiting for good.
UserRun runAs(uid_t uid, std::vector<std::string> argv, const std::vector<std::string> &env)
{
    const std::string errFile =
        fs::temp_directory_path() / ("krl-safety-err-" + std::to_string(getpid()));
    std::vector<char *> args, envp;
    // argv was taken by value and env is copied because execve takes pointers to writable chars;
    // they point into these strings, which must stay unchanged until the exec.
    for (std::string &arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    for (std::string &item : envCopy)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Opened while still root: the new user could not open the 0600 file, but keeps using the
        // descriptor. The copies that dup2 makes on 0, 1 and 2 lack the close-on-exec flag and so
        // outlive execve.
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        // The order matters: the groups can be changed only with root's rights, so setuid comes
        // last. Any failure leaves with 126, so that the command never goes on as root.
        if (err < 0 || null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(err, 2) < 0 ||
            setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)
            _exit(126);
        // Both the umask and a pending alarm survive execve; the later check for mode 0644 rests
        // on the first, the check for a hang on the second.
        umask(022);
        alarm(60);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    UserRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.err = storetest::fileBytes(errFile);
    unlink(errFile.c_str());
    return run;
}

std::string readLink(const std::string &path)
{
    // With the error code no exception is thrown: a path that is no link gives an empty string, so
    // comparing before and after works for a fifo or a plain file too.
    std::error_code error;
    return fs::read_symlink(path, error).string();
}

std::vector<std::string> entries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// SetUp makes the two users, the player's private folders and a store with one value; the tests
// then act through child processes, krreg always as the player and the planting as either user.
class KrregExportSafetyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "planting files as another user needs root";
        player = freeUid(61000);
        planter = freeUid(player + 1);
        playerFolder = makeFolder(0700, player);
        storeFolder = makeFolder(0700, player);
        env = {"KRL_STORE_DIR=" + storeFolder, "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
        UserRun add = krreg({"add", kKey, "/v", "Graphic", "/d", "2", "/f"});
        ASSERT_EQ(add.exitCode, 0) << "the player cannot run krreg: " << add.err;
        precious = playerFolder + "/precious";
        ASSERT_EQ(plant(player, "printf %s \"$1\" > \"$2\"", {kPlayersOwn, precious}), 0);
    }
    void TearDown() override
    {
        for (const std::string &folder : folders) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }

    std::string makeFolder(mode_t mode, uid_t owner)
    {
        std::string pattern = fs::temp_directory_path() / "krl-safety-XXXXXX";
        EXPECT_TRUE(mkdtemp(pattern.data()));
        // mkdtemp makes the folder 0700 and root's; chmod, unlike mkdir, ignores the umask, so
        // 0777 is really open to all. Without the sticky bit, any user may also rename or delete
        // the entries of others in it.
        EXPECT_EQ(chown(pattern.c_str(), owner, owner), 0);
        EXPECT_EQ(chmod(pattern.c_str(), mode), 0);
        folders.push_back(pattern);
        return pattern;
    }
    UserRun krreg(std::vector<std::string> args)
    {
        args.insert(args.begin(), KRL_KRREG_PATH);
        return runAs(player, args, env);
    }
    // A shell command run as `uid`, with $1, $2 ... from `args`.
    int plant(uid_t uid, const std::string &command, std::vector<std::string> args)
    {
        // The word sh after the command becomes $0, so the first of args is $1. Passing paths as
        // arguments keeps the shell from parsing them.
        args.insert(args.begin(), {"/bin/sh", "-c", command, "sh"});
        return runAs(uid, args, env).exitCode;
    }

    uid_t player = 0, planter = 0;
    std::string playerFolder, storeFolder, precious;
    std::vector<std::string> env, folders;
};

TEST_F(KrregExportSafetyTest, WhatAnotherUserPlantsAtTheNameIsRefusedUntouched)
{
    // Each command gets $1 the export's name, $2 the player's file, $3 a path that does not exist,
    // $4 the planter's text; says is the part of krreg's message that names the reason.
    const struct {
        const char *name, *command, *says;
        bool link;
    } plants[] = {
        {"a link to the player's file", "ln -s \"$2\" \"$1\"", "is a symbolic link", true},
        {"a dangling link", "ln -s \"$3\" \"$1\"", "is a symbolic link", true},
        {"a fifo", "mkfifo \"$1\"", "is a fifo", false},
        {"a file open to all", "umask 0; printf %s \"$4\" > \"$1\"", "belongs to another user",
         false},
    };
    const std::string missing = playerFolder + "/created";
    for (const auto &p : plants) {
        for (bool overwrite : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (overwrite ? ", with /y" : ", without /y"));
            const std::string shared = makeFolder(0777, planter);
            const std::string target = shared + "/settings.reg";
            ASSERT_EQ(plant(planter, p.command, {target, precious, missing, kTheirs}), 0);
            struct stat before {
            };
            ASSERT_EQ(lstat(target.c_str(), &before), 0);
            const std::string linkBefore = readLink(target);

            std::vector<std::string> args = {"export", kKey, target};
            if (overwrite)
                args.push_back("/y");
            UserRun run = krreg(args);
            EXPECT_EQ(run.signal, 0) << "krreg hung and was ended by its own alarm";
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find(target), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(p.says), std::string::npos) << run.err;

            struct stat after {
            };
            ASSERT_EQ(lstat(target.c_str(), &after), 0);
            // The same inode shows that the entry was not replaced by a new one of the same kind.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, planter);
            EXPECT_EQ(readLink(target), linkBefore);
            // Reading a fifo here would block the test, and a link would show its target's bytes,
            // so only the plain file is read.
            if (!p.link && S_ISREG(after.st_mode)) {
                EXPECT_EQ(storetest::fileBytes(target), kTheirs);
            }
            EXPECT_EQ(entries(shared), std::vector<std::string>{"settings.reg"})
                << "a temporary file was left";
            EXPECT_EQ(storetest::fileBytes(precious), kPlayersOwn);
            EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
        }
    }
}

TEST_F(KrregExportSafetyTest, ThePlayersOwnFileIsReplacedOnlyWithY)
{
    const std::string shared = makeFolder(0777, planter);
    const std::string target = shared + "/settings.reg";
    UserRun run = krreg({"export", kKey, target});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat info {
    };
    ASSERT_EQ(lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, player);
    EXPECT_EQ(info.st_mode & 07777, 0644u) << "the mode that the umask 022 gives";
    const std::string exported = storetest::fileBytes(target);
    EXPECT_EQ(exported.compare(0, 2, "\xFF\xFE"), 0);

    // Other content goes into the file, so that a refusal (the player's text stays) and a
    // replacement (the first export's bytes return) can be told apart.
    ASSERT_EQ(plant(player, "printf %s \"$2\" > \"$1\"", {target, kPlayersOwn}), 0);
    run = krreg({"export", kKey, target});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(target + " exists already"), std::string::npos) << run.err;
    EXPECT_EQ(storetest::fileBytes(target), kPlayersOwn);

    run = krreg({"export", kKey, target, "/y"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(storetest::fileBytes(target), exported);
    EXPECT_EQ(entries(shared), std::vector<std::string>{"settings.reg"});
}

} // namespace
