#pragma once
// Wine's output of this Play, for the player to read afterwards and for the failure message.
#include <string>

namespace launch
{

// $XDG_STATE_HOME/kestrin-launcher/wine.log, else ~/.local/state/kestrin-launcher/wine.log: made
// anew at each Play, owner-only, in a folder of the player's own that others cannot write (the
// store's check). Written under a name no one else knows and renamed into place, so that nothing
// planted under the log's name is followed. Without such a folder, an unnamed file that goes
// with the launcher.
class WineLog
{
public:
    WineLog();
    ~WineLog();
    WineLog(const WineLog &) = delete;
    WineLog &operator=(const WineLog &) = delete;

    int fd() const { return fd_; }
    const std::string &path() const { return path_; } // empty for an unnamed file
    // The last of what Wine wrote, without its trailing blanks and line ends.
    std::string tail() const;
    // Where the player finds Wine's output, as a line for a message; empty for an unnamed file.
    std::string named() const;

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace launch
