// Sweeping what creations cut short left beside the store: their temporary stores, one of which
// may be a second name of the store itself.
#include "registry_sqlite_file.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{

// Only one process at a time creates: the caller holds the creation lock.
void removeTemporaries(int folder, const std::string &fileName)
{
    int copy = dup(folder);
    DIR *entries = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!entries) {
        if (copy >= 0)
            close(copy);
        return;
    }
    const std::string prefix = fileName + kTemporaryInfix;
    while (dirent *entry = readdir(entries))
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            unlinkat(folder, entry->d_name, 0);
    closedir(entries);
}

void sweepTemporaries(const std::string &folder, const std::string &path)
{
    // Looked for first, so that the lock file is made only where there is something to sweep.
    DIR *entries = opendir(folder.c_str());
    if (!entries)
        return;
    const std::string prefix = path.substr(path.rfind('/') + 1) + kTemporaryInfix;
    bool found = false;
    while (dirent *entry = readdir(entries))
        found = found || std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0;
    closedir(entries);
    if (!found)
        return;
    // Whoever holds the lock may be building a store under such a name right now.
    CreationLock lock(path, 0, false);
    if (lock.status())
        return;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    removeTemporaries(fd, path.substr(path.rfind('/') + 1));
    close(fd);
}

} // namespace platform
