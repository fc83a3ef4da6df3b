#pragma once
// Child processes that the launcher talks to over pipes, their standard streams on descriptors of
// its choosing, each in a session of its own (POSIX).
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform
{

// Both ends of a pipe, closed on exec and when it goes.
struct Pipe {
    int read = -1, write = -1;
    Pipe(); // throws PlatformError when no pipe can be had
    ~Pipe();
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    void closeRead();
    void closeWrite();
};

// While it lives, a write to a pipe whose reader has gone fails with EPIPE in this thread instead
// of ending the program.
class SigpipeBlocked
{
public:
    SigpipeBlocked();
    ~SigpipeBlocked();
    SigpipeBlocked(const SigpipeBlocked &) = delete;
    SigpipeBlocked &operator=(const SigpipeBlocked &) = delete;

private:
    sigset_t pipeSignal_, previous_;
};

struct Spawned {
    pid_t pid = 0;
    int error = 0; // posix_spawn's error number; 0 when it runs
};

// Runs `argv` (argv[0] a path, never searched for) with the environment given, its standard
// streams on `in`, `out` and `err` and nothing else of the caller's, in a session of its own (it
// does not go when the caller's terminal or group does).
[[nodiscard]] Spawned spawnInSession(std::vector<std::string> argv, std::vector<std::string> env,
                                     int in, int out, int err);

// Runs `argv` to its end, its input empty, its errors on `err`; killed when it runs past `limit`.
// True when it ended with status 0. What it wrote on its standard output comes in `output`.
[[nodiscard]] bool runsToSuccess(const std::vector<std::string> &argv,
                                 const std::vector<std::string> &env, int err, std::string &output,
                                 std::chrono::milliseconds limit);

// A child that is handed a message on its standard input while what it answers on its standard
// output is read, both without blocking; a write to a child that has gone fails quietly, from any
// thread. Reaped in the background, when it has not ended while it was watched, so that it never
// stays behind as a zombie.
class TalkingChild
{
public:
    // Throws PlatformError "run argv...: reason" when it cannot be started.
    TalkingChild(const std::vector<std::string> &argv, const std::vector<std::string> &env, int err,
                 std::string message);
    // Started now and handed its message later (hand): until then its input stays open, and
    // empty.
    TalkingChild(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                 int err);
    ~TalkingChild();
    TalkingChild(const TalkingChild &) = delete;
    TalkingChild &operator=(const TalkingChild &) = delete;

    // Waits up to `wait` for the pipes, sends what more of the message the input takes (closing
    // it once all is sent, or when the child has closed it), notes whether the child has ended,
    // then reads what it answered meanwhile.
    void exchange(std::chrono::milliseconds wait);
    // The message, for a child started without one.
    void hand(std::string message);
    pid_t pid() const { return pid_; }
    const std::string &answer() const { return answer_; }
    // The child's wait status once it has ended; nothing while it runs.
    std::optional<int> endStatus() const { return status_; }

private:
    void send();
    void receive();

    Pipe input_, output_;
    pid_t pid_ = 0;
    std::string message_, answer_;
    std::size_t sent_ = 0;
    bool outputOpen_ = true, handed_ = true;
    std::optional<int> status_;
};

} // namespace platform
