#pragma once
// Files of the player's own in places that another user may reach too: opened without following
// links, checked for their owner, created owner-only and exclusively (POSIX).
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace platform
{

// The bytes of a regular file of this user's own with no other name, opened without following a
// link. Nothing for anything else, which is left as it is.
std::optional<std::string> readOwnFile(const std::string &path);

// Removes the regular files of this user's own in `folder` whose name `wanted` accepts and that
// were last changed before `before`. Links and anything else are left.
void removeOldOwnFiles(const std::string &folder,
                       const std::function<bool(const std::string &)> &wanted, std::time_t before);

// A new owner-only file under a name that no one else knows, renamed to `folder`/`name` (which it
// replaces, never following what was there): the descriptor, or -1.
int createOwnFileAs(const std::string &folder, const std::string &name);

// An owner-only file with no name, which goes when its last descriptor is closed: in $TMPDIR,
// else /tmp; /dev/null where neither can have one.
int createUnnamedFile();

// The last `count` bytes (at most) of the file open as `fd`.
std::string lastBytesOf(int fd, std::size_t count);

} // namespace platform
