#pragma once
// The settings store's file as messages name it: which file, the reasons for which a status may
// say it was refused, and a damaged store that was set aside and made anew. On Windows the store is
// the system registry and none of this applies: the texts are empty and nothing is ever set aside.
#include "registry.h"

#include <optional>
#include <string>

namespace platform
{

// The file that holds the store; empty on Windows, and on Linux without a home.
std::string storeFilePath();

// Which store this process reaches, as the player would look for it: a file of the launcher's
// own (Linux), the registry as regedit shows it (32-bit Windows), or, for this 32-bit program on
// 64-bit Windows (IsWow64Process), the registry's 32-bit view, whose HKLM\SOFTWARE keys regedit
// shows under WOW6432Node.
enum class RegistryView { StoreFile, Windows, Wow64 };
RegistryView registryView();

// Why the store refused a call, as a status carries it (RegStatus::reason()); the status's file
// names the file or folder at fault: the store, its folder, or the lock file of its creation.
constexpr const char *kReasonWritableByOthers = "writable by others";
constexpr const char *kReasonOtherOwner = "owned by another user";
constexpr const char *kReasonSymbolicLink = "a symbolic link";
constexpr const char *kReasonNotAFolder = "not a folder";
constexpr const char *kReasonNotRegular = "not a regular file"; // a folder or a fifo, say
constexpr const char *kReasonLockHeld = "held by another process";
constexpr const char *kReasonNotAStore = "damaged or not a settings store";
constexpr const char *kReasonDiskFull = "on a full disk";
constexpr const char *kReasonNoHome = "no home"; // no file: neither XDG_DATA_HOME nor HOME

// A store of the launcher's own that failed its integrity check: it was renamed aside whole
// (with its -wal and -shm, byte for byte) and the store's place was left free for a new one.
struct StoreSetAside {
    std::string damagedFile; // where the store was, and the new one now is
    std::string setAsideAs;  // where the damaged store now lies
};
// The store that this process set aside, handed out once: the first call after it happened
// gives it, later calls give nothing.
std::optional<StoreSetAside> takeStoreSetAside();
// For a start: reads keep the connection made while the store's full check runs, even once the
// check has ended, until finishStoreCheck. Connecting anew for writing (the log and its index
// made beside the file) then comes after the start, and a write still waits for the check.
void holdStoreCheckUntilFinished();
// Waits for the full check of the store that this process connected to while it started, which
// runs on a thread of its own. True when a store that failed it has been set aside and not yet
// told (takeStoreSetAside).
bool finishStoreCheck();

} // namespace platform
