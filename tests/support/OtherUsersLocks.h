#pragma once
// A process of another user that takes a lock on each of the given paths it can open (a file it
// may make or only read, a folder), and holds them until the object goes: what the launcher and
// its store must never wait on or take for their own. Root only, to become that user.
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class OtherUsersLocks
{
public:
    // `alsoHold` runs first in the other user's process, for what it holds besides the locks.
    OtherUsersLocks(const passwd &user, const std::vector<std::string> &paths,
                    const std::function<void()> &alsoHold = {})
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        const uid_t uid = user.pw_uid;
        const gid_t gid = user.pw_gid;
        pid_ = fork();
        if (pid_ == 0) {
            if (setgid(gid) != 0 || setuid(uid) != 0)
                _exit(99);
            if (alsoHold)
                alsoHold();
            char held = 0;
            for (const std::string &path : paths) {
                int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
                if (fd < 0)
                    fd = open(path.c_str(), O_RDONLY);
                if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0)
                    ++held;
            }
            if (write(ready[1], &held, 1) != 1)
                _exit(98);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char held = -1;
        if (pid_ > 0 && read(ready[0], &held, 1) == 1)
            held_ = held;
        close(ready[0]);
    }
    ~OtherUsersLocks()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    OtherUsersLocks(const OtherUsersLocks &) = delete;
    OtherUsersLocks &operator=(const OtherUsersLocks &) = delete;

    // How many of the paths it holds a lock on; -1 when it did not start.
    int held() const { return held_; }

private:
    pid_t pid_ = -1;
    int held_ = -1;
};
