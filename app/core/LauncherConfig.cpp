#include "LauncherConfig.h"

#include "platform/ownfiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app
{
namespace
{

bool isAbsolute(const char *path)
{
    return path && path[0] == '/';
}

// $`variable`/kestrin-launcher, else ~/`fallback`/kestrin-launcher.
std::string ownFolderOf(const char *variable, const char *fallback)
{
    if (const char *folder = std::getenv(variable); isAbsolute(folder))
        return std::string(folder) + "/kestrin-launcher";
    if (const char *home = std::getenv("HOME"); isAbsolute(home))
        return std::string(home) + '/' + fallback + "/kestrin-launcher";
    return {};
}

std::string configFolder()
{
    return ownFolderOf("XDG_CONFIG_HOME", ".config");
}

// A folder of the user's own that others cannot write (so that no one else can plant or replace
// a file in it), not a link.
bool isOwnFolder(const std::string &path)
{
    struct stat info {
    };
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 022) == 0;
}

// isOwnFolder, made owner-only when missing.
bool ownFolder(const std::string &path)
{
    const std::string parent = path.substr(0, path.rfind('/'));
    if (!parent.empty() && parent != path)
        mkdir(parent.c_str(), 0700); // ~/.config; an existing one is left as it is
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return isOwnFolder(path);
}

} // namespace

std::string rememberedFolderFile()
{
    const std::string folder = configFolder();
    return folder.empty() ? folder : folder + "/client-folder";
}

std::optional<std::string> rememberedFolder()
{
    // Only the player's own choice: a regular file of theirs in a folder of theirs. What another
    // user put there (a shared XDG_CONFIG_HOME) would have Play start their program; a fifo hung
    // the start (readOwnFile opens without blocking and judges what it opened).
    const std::string path = rememberedFolderFile();
    if (path.empty() || !isOwnFolder(configFolder()))
        return std::nullopt;
    std::optional<std::string> read = platform::readOwnFile(path);
    if (!read)
        return std::nullopt;
    std::string content = std::move(*read);
    // One line: the folder's absolute path. A path may hold any byte but NUL, line feeds too.
    if (content.empty() || content.back() != '\n')
        return std::nullopt;
    content.pop_back();
    if (content.empty() || content[0] != '/' || content.find('\0') != std::string::npos)
        return std::nullopt;
    return content;
}

namespace
{

// `content` as the whole of the file `name` in `folder`: written under a temporary name and
// renamed into place, owner-only, in a folder of the user's own; synced first when `sync`.
bool keepIn(const std::string &folder, const std::string &name, const std::string &content,
            bool sync)
{
    if (folder.empty() || !ownFolder(folder))
        return false;
    const std::string path = folder + '/' + name, temporary = path + ".new";
    unlink(temporary.c_str()); // one left by a run that was stopped while writing
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = write(fd, content.data(), content.size()) == ssize_t(content.size());
    written = (!sync || fsync(fd) == 0) && written;
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// `content` as the whole of the file `name` in the configuration folder, synced.
bool keep(const std::string &name, const std::string &content)
{
    return keepIn(configFolder(), name, content, true);
}

constexpr const char *kWineFile = "client-wine";

} // namespace

bool rememberFolder(const std::string &folder)
{
    if (folder.empty() || folder[0] != '/')
        return false;
    return keep("client-folder", folder + '\n');
}

bool rememberWine(const std::string &folder, const std::string &wine)
{
    // The folder and the Wine, each ended by a NUL, the one byte neither path holds.
    if (folder.empty() || folder[0] != '/' || (!wine.empty() && wine[0] != '/'))
        return false;
    return keep(kWineFile, folder + '\0' + wine + '\0');
}

std::optional<std::string> rememberedWine(const std::string &folder)
{
    // Trusted as far as the folder's own file is, and only for the folder kept there.
    if (rememberedFolder() != folder)
        return std::nullopt;
    std::optional<std::string> content = platform::readOwnFile(configFolder() + '/' + kWineFile);
    if (!content || content->size() < 2 || content->back() != '\0')
        return std::nullopt;
    const std::size_t end = content->find('\0');
    if (content->substr(0, end) != folder || end + 1 == content->size() ||
        content->find('\0', end + 1) != content->size() - 1)
        return std::nullopt;
    return content->substr(end + 1, content->size() - end - 2);
}

std::string searchMemoryFile()
{
    const std::string folder = ownFolderOf("XDG_CACHE_HOME", ".cache");
    return folder.empty() ? folder : folder + "/client-search";
}

std::optional<std::string> readSearchMemory(const std::string &file)
{
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos || !isOwnFolder(file.substr(0, slash)))
        return std::nullopt;
    return platform::readOwnFile(file);
}

bool keepSearchMemory(const std::string &file, const std::string &content)
{
    const std::size_t slash = file.rfind('/');
    return slash != std::string::npos &&
           keepIn(file.substr(0, slash), file.substr(slash + 1), content, false);
}

} // namespace app
