#pragma once
// What the search of the home folder reads of a folder, and its memory of the folders it read
// whole, kept from one search to the next. Internal to the search.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace app
{

// A folder's identity and the times of its last changes. A folder whose entries change (one
// added, removed, renamed or replaced) gets a new modification time, and any change to it a new
// change time, which no program can set back: while both stand, its entries are as last read.
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t modified = 0, changed = 0; // nanoseconds since the epoch

    bool operator==(const FolderStamp &) const = default;
};

// A folder as read, on any thread: its stamp, how many entries it has ("." and ".." among them,
// as they count against the budget) and, by their places in the order read, the ones the walk
// wants: the client's executable and the folders it goes into.
struct FolderRead {
    bool done = false;   // read, or found to need no reading
    bool exists = false; // its stamp is known
    bool opened = false;
    bool whole = false; // read to its end
    bool fresh = false; // read from the folder, not from the last search's memory of it
    FolderStamp stamp;
    std::size_t count = 0;
    std::optional<std::size_t> client;                        // where the executable is
    std::vector<std::pair<std::size_t, std::string>> folders; // where each folder to walk is

    std::pair<dev_t, ino_t> id() const { return {stamp.device, stamp.inode}; }
};

// What the last search read of each folder it read whole, by the folder's path.
using SearchMemory = std::unordered_map<std::string, FolderRead>;

// The memory as kept in its file, for `reads`, each folder's path and what was read of it.
std::string searchMemoryText(const std::vector<std::pair<std::string, FolderRead>> &reads);

// The memory in `text`; none at all when any of it is not as searchMemoryText writes it.
SearchMemory searchMemoryFrom(std::string_view text);

} // namespace app
