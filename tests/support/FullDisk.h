#pragma once
// The full-disk scaffold of the store tests: for each size, a store folder on a disk of that size,
// a check run there with the store pointed at it, then room again and a second check. The disk is
// the injected one (FaultyDisk.h: every user), or a tmpfs of that size (root, in a mount namespace
// of the test's own: the check on a real disk).
#include "platform/registry_sqlite.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/StoreTestHelpers.h"

#include <functional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

namespace storetest
{

enum class DiskKind { Injected, Tmpfs };

struct FullDisk {
    std::string folder; // the store's folder, on the disk
    int kib;
};

// A check on a disk: 0 when it holds, else a code of its own after saying why on stderr.
using DiskCheck = std::function<int(const FullDisk &)>;

// Runs `whenFull` on a disk of each size in `kibs` (the children it starts see the same disk),
// and `withRoom` once the disk has room again; in a child process, in folders below `sandbox`.
// 0 when every check held; the first code that did not; kNoNamespace when no tmpfs can be had.
inline int onFullDisks(DiskKind kind, const std::string &sandbox, const std::vector<int> &kibs,
                       const DiskCheck &whenFull, const DiskCheck &withRoom)
{
    pid_t pid = fork();
    if (pid != 0)
        return exitCodeOf(pid);
    if (kind == DiskKind::Tmpfs &&
        (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr)))
        _exit(kNoNamespace);
    for (int kib : kibs) {
        const FullDisk disk{sandbox + "/disk" + std::to_string(kib), kib};
        mkdir(disk.folder.c_str(), 0700);
        const std::string size = "size=" + std::to_string(kib) + "k,mode=0700";
        if (kind == DiskKind::Tmpfs &&
            mount("tmpfs", disk.folder.c_str(), "tmpfs", 0, size.c_str()))
            _exit(kib == kibs.front() ? kNoNamespace : 10);
        if (kind == DiskKind::Injected)
            setenv(faultydisk::kDiskKib, std::to_string(kib).c_str(), 1);
        setenv(platform::kStoreDirVariable, disk.folder.c_str(), 1);
        if (int code = whenFull(disk))
            _exit(code);
        if (kind == DiskKind::Tmpfs &&
            mount(nullptr, disk.folder.c_str(), nullptr, MS_REMOUNT, "size=4m,mode=0700"))
            _exit(11);
        unsetenv(faultydisk::kDiskKib);
        if (int code = withRoom(disk))
            _exit(code);
        if (kind == DiskKind::Tmpfs)
            umount2(disk.folder.c_str(), MNT_DETACH);
    }
    _exit(0);
}

} // namespace storetest
