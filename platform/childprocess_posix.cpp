/*
 * Starts programs with posix_spawn and exchanges bytes with them over pipes, without blocking on
 * either end. One path runs a program to its end under a time limit and collects its output; the
 * other keeps an object for a running child, whose message goes out and whose answer comes in a
 * little at each exchange() call. The caller therefore has to keep calling exchange() for anything
 * to move. Both paths close their copies of the child's pipe ends right after the start.
 */
#include "childprocess.h"
#include "process.h"
#include "syserror.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform
{
namespace
{

void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, O_NONBLOCK);
}

// Needs a non-blocking descriptor: the loop ends when read gives -1, normally because the pipe is
// empty for now. `*open` turns false only at end of file, when no writer is left.
void readAvailable(int fd, std::string &into, bool *open = nullptr)
{
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != -1;) {
        if (got == 0) {
            if (open)
                *open = false;
            return;
        }
        into.append(buffer, std::size_t(got));
    }
}

std::string joined(const std::vector<std::string> &words)
{
    std::string line;
    for (const std::string &word : words)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

} // namespace

Pipe::Pipe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throwSystemError("pipe", errno);
    read = fds[0];
    write = fds[1];
}

Pipe::~Pipe()
{
    closeRead();
    closeWrite();
}

void Pipe::closeRead()
{
    // The -1 makes a second call harmless: the destructor would otherwise close a number that may
    // by then belong to another file.
    if (read >= 0)
        close(read);
    read = -1;
}

void Pipe::closeWrite()
{
    if (write >= 0)
        close(write);
    write = -1;
}

SigpipeBlocked::SigpipeBlocked()
{
    sigemptyset(&pipeSignal_);
    sigaddset(&pipeSignal_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_);
}

SigpipeBlocked::~SigpipeBlocked()
{
    // A SIGPIPE raised meanwhile is taken here, so that it does not arrive once unblocked.
    timespec none{};
    while (sigtimedwait(&pipeSignal_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

Spawned spawnInSession(std::vector<std::string> argv, std::vector<std::string> env, int in, int out,
                       int err)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    // The actions run in the order they were added, so this comes last: the descriptors copied
    // onto 0 to 2 may themselves be 3 or above.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char *> rawArgv = environmentPointers(argv), rawEnv = environmentPointers(env);
    Spawned spawned;
    spawned.error = posix_spawn(&spawned.pid, argv[0].c_str(), &actions, &attributes,
                                rawArgv.data(), rawEnv.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

bool runsToSuccess(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                   int err, std::string &output, std::chrono::milliseconds limit)
{
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Pipe out;
    Spawned run = spawnInSession(argv, env, in, out.write, err);
    close(in);
    out.closeWrite();
    if (run.error != 0)
        return false;
    setNonBlocking(out.read);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Reading in every round keeps the child from blocking on a full pipe, which would stop it
    // from ever ending.
    while (waitpid(run.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            return false;
        }
        pollfd ready{out.read, POLLIN, 0};
        poll(&ready, 1, 20);
        readAvailable(out.read, output);
    }
    // Takes what the child wrote between the last read and its end. End of file is not waited for,
    // since a process the child left behind may still hold the pipe.
    readAvailable(out.read, output);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TalkingChild::TalkingChild(const std::vector<std::string> &argv,
                           const std::vector<std::string> &env, int err, std::string message)
    : TalkingChild(argv, env, err)
{
    hand(std::move(message));
}

TalkingChild::TalkingChild(const std::vector<std::string> &argv,
                           const std::vector<std::string> &env, int err)
{
    // Until hand() is called, send() must do nothing: the empty message would count as fully sent
    // (0 of 0 bytes) and the input would be closed.
    handed_ = false;
    Spawned run = spawnInSession(argv, env, input_.read, output_.write, err);
    if (run.error != 0)
        throwSystemError("run " + joined(argv), run.error);
    pid_ = run.pid;
    input_.closeRead();
    output_.closeWrite();
    setNonBlocking(input_.write);
    setNonBlocking(output_.read);
}

TalkingChild::~TalkingChild()
{
    // The thread gets a copy of the pid because it outlives this object; the destructor neither
    // waits for the child nor kills it.
    if (!status_)
        std::thread([pid = pid_] { waitpid(pid, nullptr, 0); }).detach();
}

void TalkingChild::hand(std::string message)
{
    // Meant to be called once: sent_ is not set back, and the input is closed when the message is
    // out.
    message_ = std::move(message);
    handed_ = true;
}

void TalkingChild::exchange(std::chrono::milliseconds wait)
{
    // poll skips an entry whose descriptor is -1. An input with no message yet, or an output at
    // its end, would make it return at once instead of waiting.
    pollfd fds[2] = {{outputOpen_ ? output_.read : -1, POLLIN, 0},
                     {handed_ ? input_.write : -1, POLLOUT, 0}};
    poll(fds, 2, int(wait.count()));
    send();
    // Whether it has ended before what it wrote is read: all it wrote before its end is read now.
    int status = 0;
    // Once reaped, the pid may be given to another process, so it is not waited for again.
    if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = status;
    receive();
}

void TalkingChild::send()
{
    if (input_.write < 0 || !handed_)
        return;
    // Blocked around the write alone, in whichever thread it is: a child started by one thread
    // may be handed its message by another.
    const SigpipeBlocked sigpipeBlocked;
    ssize_t put = write(input_.write, message_.data() + sent_, message_.size() - sent_);
    if (put > 0)
        sent_ += std::size_t(put);
    // A full pipe (EAGAIN) leaves the rest for the next exchange; another error, such as EPIPE,
    // gives the message up. An empty message closes the input on the first pass.
    if (sent_ == message_.size() || (put < 0 && errno != EAGAIN))
        input_.closeWrite(); // the end of the message
}

void TalkingChild::receive()
{
    if (outputOpen_)
        readAvailable(output_.read, answer_, &outputOpen_);
}

} // namespace platform
