#pragma once
// Files of the client folder, named relative to the working directory.
#include <string>

namespace platform
{

// True when an ordinary file of that name exists: not a folder, and on Windows not marked hidden
// or system.
bool isOrdinaryFile(const std::string &name);

// Deletes a file; throws PlatformError when it cannot.
void deleteFile(const std::string &name);

// What became of a rename, told apart as a caller that reports its failures needs it.
struct RenameResult {
    enum Kind {
        Renamed,
        Missing,   // no file or folder of the old name
        NameTaken, // the new name exists already, and nothing was replaced
        Failed,    // anything else: no access, the entry in use, a read-only disk
    };
    Kind kind = Renamed;
    std::string reason; // the system's own text for Failed
};

// Gives a file or folder a new name. Fails, changing nothing, when the old name is missing or the
// new name exists already: an existing file or folder is never replaced.
RenameResult renameEntry(const std::string &from, const std::string &to);
bool renameNoReplace(const std::string &from, const std::string &to);

// A relative path written with backslashes, in the platform's own separator.
std::string nativePath(const std::string &backslashPath);

} // namespace platform
