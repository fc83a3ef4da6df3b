#include "WineLog.h"

#include "platform/ownfiles.h"
#include "platform/registry_sqlite_file.h"

#include <cstdlib>
#include <unistd.h>

namespace launch
{
namespace
{

constexpr const char *kWineLogFileName = "wine.log";

std::string logFolder()
{
    std::string base;
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        base = state;
    else if (const char *home = std::getenv("HOME"); home && *home == '/')
        base = std::string(home) + "/.local/state";
    return base.empty() ? base : base + "/kestrin-launcher";
}

} // namespace

WineLog::WineLog()
{
    const std::string folder = logFolder();
    if (!folder.empty() && platform::checkStoreFolder(folder, true) == platform::kErrorSuccess) {
        fd_ = platform::createOwnFileAs(folder, kWineLogFileName);
        if (fd_ >= 0)
            path_ = folder + "/" + kWineLogFileName;
    }
    if (fd_ < 0)
        fd_ = platform::createUnnamedFile();
}

WineLog::~WineLog()
{
    if (fd_ >= 0)
        close(fd_);
}

std::string WineLog::tail() const
{
    std::string tail = platform::lastBytesOf(fd_, 1500);
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == ' '))
        tail.pop_back();
    return tail;
}

std::string WineLog::named() const
{
    return path_.empty() ? std::string() : "\nWine's output is in " + path_;
}

} // namespace launch
