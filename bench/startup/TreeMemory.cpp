/*
 * Adds up a process group's memory by walking /proc. ofGroup picks the numeric entries whose group
 * matches through groupOf and sums their smaps_rollup figures; keepPeak folds repeated samples
 * into a running maximum.
 */
#include "TreeMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>

namespace
{

pid_t groupOf(const std::string &pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name in brackets may hold blanks and brackets of its own.
    std::size_t close = line.rfind(')');
    char state = 0;
    int parent = 0, group = 0;
    // In "7 (a) b) S 1 42" the scan starts after the last bracket and yields 42; an unreadable
    // stat gives -1.
    if (close == std::string::npos ||
        std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &parent, &group) != 3)
        return -1;
    return group;
}

} // namespace

TreeMemory TreeMemory::ofGroup(pid_t group)
{
    TreeMemory total;
    double pssKiB = 0, rssKiB = 0;
    DIR *proc = opendir("/proc");
    for (dirent *entry; proc && (entry = readdir(proc));) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || groupOf(entry->d_name) != group)
            continue;
        std::ifstream rollup(std::string("/proc/") + entry->d_name + "/smaps_rollup");
        bool counted = false;
        for (std::string field; std::getline(rollup, field);) {
            // The colon keeps partial figures such as Pss_Anon out of the sum.
            if (field.rfind("Pss:", 0) == 0)
                pssKiB += std::atof(field.c_str() + 4);
            else if (field.rfind("Rss:", 0) == 0)
                rssKiB += std::atof(field.c_str() + 4);
            else
                continue;
            // A process gone before this read is not counted.
            counted = true;
        }
        total.processes += counted;
    }
    if (proc)
        closedir(proc);
    total.pssMiB = pssKiB / 1024;
    total.rssMiB = rssKiB / 1024;
    return total;
}

void TreeMemory::keepPeak(const TreeMemory &sample)
{
    // Each maximum is separate, so the three may come from different samples.
    pssMiB = std::max(pssMiB, sample.pssMiB);
    rssMiB = std::max(rssMiB, sample.rssMiB);
    processes = std::max(processes, sample.processes);
}
