#pragma once
// The memory of a whole process tree (a process group): the proportional set size (PSS), which
// shares each page out among the processes that map it, and the resident set size (RSS), which
// counts a page shared by the browser engine's processes once in each of them.
#include <sys/types.h>

struct TreeMemory {
    double pssMiB = 0;
    double rssMiB = 0;
    int processes = 0;

    // Sums /proc/PID/smaps_rollup over every process of the group.
    static TreeMemory ofGroup(pid_t group);
    // The larger of each figure.
    void keepPeak(const TreeMemory &sample);
};
