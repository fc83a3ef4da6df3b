// kestrin-wine-log LIMIT: copies what comes on standard input (Wine's output, from every Wine
// process of a Play) into the file open as standard output, keeping it at most LIMIT bytes: past
// that, the first quarter stays, then a line saying how much was left out, then the latest half.
// The file stays in order the whole time, for the player to read while the game runs. Started by
// the launcher in a session of its own; it ends when the last Wine process has closed its output.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

bool writeAt(const char *data, std::size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t put = pwrite(1, data, size, at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= std::size_t(put);
        at += put;
    }
    return true;
}

class CappedLog
{
public:
    explicit CappedLog(off_t limit) : limit_(limit), head_(limit / 4), keep_(limit / 2) {}

    bool append(const char *data, std::size_t size)
    {
        if (!writeAt(data, size, size_))
            return false;
        size_ += off_t(size);
        return size_ <= limit_ || leaveOutTheMiddle();
    }

private:
    // The first quarter, the line, the latest half.
    bool leaveOutTheMiddle()
    {
        std::string latest(std::size_t(keep_), '\0');
        if (pread(1, latest.data(), latest.size(), size_ - keep_) != ssize_t(latest.size()))
            return false;
        leftOut_ += (size_ - keep_) - bodyStart_;
        const std::string line = "\n[kestrin-launcher: " + std::to_string(leftOut_) +
                                 " bytes of Wine's output left out here]\n";
        if (!writeAt(line.data(), line.size(), head_) ||
            !writeAt(latest.data(), latest.size(), head_ + off_t(line.size())))
            return false;
        bodyStart_ = head_ + off_t(line.size());
        size_ = bodyStart_ + keep_;
        return ftruncate(1, size_) == 0;
    }

    const off_t limit_, head_, keep_;
    off_t size_ = 0;
    off_t bodyStart_ = head_; // where what follows the first quarter begins
    long long leftOut_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    const long long limit = argc == 2 ? std::atoll(argv[1]) : 0;
    if (limit < 4096)
        return 2;
    CappedLog log{off_t(limit)};
    bool writing = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(0, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0 ? 0 : 1;
        // Once the file cannot be written (a full disk, say), Wine's output is still read, and
        // dropped: Wine writing to a pipe that no one reads would stop, or end, the game.
        writing = writing && log.append(buffer, std::size_t(got));
    }
}
