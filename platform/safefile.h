#pragma once
// A file written whole at a name the user chose, in a folder that others may write too: through
// a temporary file of the user's own beside it, made new (never a link followed, never a file
// replaced), then moved into place. What is at the name already is looked at without being
// opened (a fifo would block), and only a regular file of the user's own is ever replaced.
#include <string>

namespace platform
{

enum class TargetKind {
    Missing,
    OwnFile, // a regular file of this user's own
    Link,    // a symbolic link, or on Windows a reparse point; dangling or not
    Folder,
    Fifo,
    Device,
    Special,   // a socket or anything else that is not a regular file
    OtherOwner // a regular file of another user's
};

struct WriteOutcome {
    bool written = false;
    TargetKind found = TargetKind::Missing; // what kept it from being written, if that was it
    int error = 0;                          // else the system's error, with the call that failed
    const char *call = "";
};

// What is at `path` now.
TargetKind targetKind(const std::string &path, int *error);

// Writes `bytes` as the file `path`, with the mode that the umask gives a new file. `replace`: a
// file of the user's own there is replaced; without it, anything there is left. Anything else at
// the name is left as it is, and no temporary file stays behind.
WriteOutcome writeWholeFile(const std::string &path, const std::string &bytes, bool replace);

} // namespace platform
