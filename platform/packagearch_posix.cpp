/*
 * Runs dpkg with its output collected as text and splits that into one entry per line that is not
 * empty.
 */
#include "packagearch.h"

#include "childprocess.h"
#include "paths.h"
#include "process.h"

#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace platform
{

std::optional<std::vector<std::string>> dpkgForeignArchitectures()
{
    const std::string dpkg = findOnPath("dpkg");
    if (dpkg.empty())
        return std::nullopt;
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string text;
    const bool ran = runsToSuccess({dpkg, "--print-foreign-architectures"}, startEnvironment(),
                                   quiet, text, std::chrono::seconds(10));
    if (quiet >= 0)
        close(quiet);
    // Kept apart from an empty list, which means that dpkg ran and named no foreign architecture.
    if (!ran)
        return std::nullopt;
    std::vector<std::string> architectures;
    std::istringstream lines(text);
    // For example, "i386" and "arm64" on two lines give two entries.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            architectures.push_back(line);
    return architectures;
}

} // namespace platform
