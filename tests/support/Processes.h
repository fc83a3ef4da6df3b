#pragma once
// What /proc tells of other processes: their children, open descriptors and working folder.
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

// The live (not yet ended) child processes of a process.
std::vector<pid_t> childrenOf(pid_t parent);
// The numbers of a process's open descriptors, in rising order; each with what it is open on.
QStringList openDescriptors(pid_t pid);
// The name of the program a process runs ("comm").
QString programName(pid_t pid);
// The working folder of a process.
QString workingFolder(pid_t pid);
// Whether the process's environment holds the entry "NAME=value".
bool hasEnvironmentEntry(pid_t pid, const QByteArray &entry);
