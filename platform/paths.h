#pragma once
// Paths of the file system as the launcher finds its programs and folders (POSIX).
#include <string>

namespace platform
{

// Whether the path is a folder, or a regular file, following links.
bool isFolder(const std::string &path);
bool isRegularFile(const std::string &path);

// 0 when this user may run the file at `path`, else the errno that says why not.
int whyNotRunnable(const std::string &path);

// The physical path, links resolved; throws PlatformError when it cannot be had.
std::string canonicalPath(const std::string &path);

// The working folder as the player named it: $PWD when it names the working folder (a shell
// keeps the path as typed, links and all), else its physical path.
std::string namedWorkingFolder();

// The folder of this program's own file, as the system names it; "." when it cannot tell.
std::string programFolder();

// `name` looked for in the folders of $PATH (an empty entry is the working folder): the first
// regular file there that this user may run. Empty when there is none.
std::string findOnPath(const std::string &name);

} // namespace platform
