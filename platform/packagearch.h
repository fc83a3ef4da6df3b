#pragma once
// What the system's package manager says of the architectures it installs for (on Debian and
// alike, dpkg): whether Wine's 32-bit part can be installed there as it stands, or the i386
// architecture must be added first. POSIX only.
#include <optional>
#include <string>
#include <vector>

namespace platform
{

// The foreign architectures that dpkg has enabled ("i386", ...), as
// `dpkg --print-foreign-architectures` prints them, run without a shell. Nothing where dpkg cannot
// be run (a system of another kind) or fails.
std::optional<std::vector<std::string>> dpkgForeignArchitectures();

} // namespace platform
