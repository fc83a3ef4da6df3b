#pragma once
// A file or folder that nobody may rename, for the life of the object: marked immutable (as
// chattr +i does), so that neither it nor, for a folder, anything in it can be renamed, by root
// either, whose rights pass over permission bits. Needs root and a file system that keeps the
// flag (ext4); without root a folder is made read-only by its permission bits instead, which
// binds every other user. Under Wine the flag is set by chattr, a Linux program run from the
// Windows test, which Wine starts as it would a Windows one.
#include <filesystem>

class LockedEntry
{
public:
    explicit LockedEntry(const std::filesystem::path &path);
    ~LockedEntry();
    LockedEntry(const LockedEntry &) = delete;
    LockedEntry &operator=(const LockedEntry &) = delete;

    // False when the entry could not be locked here (a file without root, say): the test cannot
    // make its case and says so.
    bool held() const { return how_ != How::None; }

private:
    enum class How { None, Immutable, ReadOnlyFolder };
    std::filesystem::path path_;
    How how_ = How::None;
};
