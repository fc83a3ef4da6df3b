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
//
// With `keeper` (kestrin-wine-log), Wine writes into a pipe that the keeper copies into the log,
// which stays at most kLimit bytes (a Play with WINEDEBUG=+relay wrote 93 MB in about 3 s):
// the first part, a line saying how much was left out, and the latest part. The keeper runs on
// after the launcher, as long as Wine does. Without it, Wine writes into the log itself.
// `wineOutput`, when given, is the reading end of a pipe that Wine writes into already (a bridge
// started before Play): the keeper copies that, and the log owns it.
class WineLog
{
public:
    static constexpr long long kLimit = 8 * 1024 * 1024;

    explicit WineLog(const std::string &keeper = {}, int wineOutput = -1);
    ~WineLog();
    WineLog(const WineLog &) = delete;
    WineLog &operator=(const WineLog &) = delete;

    // Where Wine writes.
    int fd() const { return pipe_ >= 0 ? pipe_ : fd_; }
    // Whether a keeper copies what Wine writes.
    bool kept() const { return pending_ >= 0; }
    const std::string &path() const { return path_; } // empty for an unnamed file
    // The last of what Wine wrote, without its trailing blanks and line ends.
    std::string tail() const;
    // Where the player finds Wine's output, as a line for a message; empty for an unnamed file.
    std::string named() const;

private:
    void startKeeper(const std::string &keeper, int wineOutput);

    int fd_ = -1;      // the log
    int pipe_ = -1;    // the pipe's end that Wine writes to, with a keeper
    int pending_ = -1; // its other end, to see what the keeper has not read yet
    std::string path_;
};

// kestrin-wine-log beside the Wine bridge, where they are built and installed together; empty
// when it is not there.
std::string wineLogKeeperBeside(const std::string &bridge);

} // namespace launch
