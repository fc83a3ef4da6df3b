#pragma once
// What may lie at the name of a file that the launcher keeps for itself (a lock, its memory of the
// client folder) instead of a regular file of the player's own: left there by a mistake, or
// planted by another user where a folder is shared. Another user's file is made by root and
// given to nobody (65534), so its rows need root.
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

enum class Planted { Fifo, Folder, OtherUsersFile, Link };

struct PlantedCase {
    const char *what;
    Planted kind;
    const char *reason; // what the launcher names it as
    bool needsRoot;
};

inline const PlantedCase kPlantedCases[] = {
    {"a fifo", Planted::Fifo, "not a regular file", false},
    {"a folder", Planted::Folder, "not a regular file", false},
    {"another user's file", Planted::OtherUsersFile, "owned by another user", true},
    {"a symbolic link to a file of the player's", Planted::Link, "a symbolic link", false},
};

// Plants `kind` at `path`, a file of the player's that a link points at, or another user's with
// `content`; false when it could not be done.
inline bool plant(const std::string &path, Planted kind, const std::string &content = "planted\n")
{
    switch (kind) {
    case Planted::Fifo:
        return mkfifo(path.c_str(), 0600) == 0;
    case Planted::Folder:
        return mkdir(path.c_str(), 0700) == 0;
    case Planted::OtherUsersFile:
        std::ofstream(path) << content;
        return chown(path.c_str(), 65534, 65534) == 0;
    case Planted::Link:
        std::ofstream(path + ".target") << content;
        return symlink((path + ".target").c_str(), path.c_str()) == 0;
    }
    return false;
}

// Removes what plant() made.
inline void unplant(const std::string &path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path + ".target", ignored);
}
