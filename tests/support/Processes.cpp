/*
 * Reads the Linux /proc tree to tell a test about other processes. Each call looks afresh and
 * keeps nothing, so an answer may be out of date once it is returned. A process that has gone, or
 * whose entries may not be read, gives an empty or false answer, not an error.
 */
#include "Processes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

QString linkTarget(const QString &link)
{
    char target[4096];
    // readlink adds no final NUL, so the length it returns marks the end of the text.
    ssize_t length = readlink(link.toLocal8Bit().constData(), target, sizeof target);
    return length < 0 ? QString() : QString::fromLocal8Bit(target, length);
}

} // namespace

std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        pid_t pid = entry.toInt(&isPid);
        QFile stat("/proc/" + entry + "/stat");
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets of its own.
        const QByteArray line = stat.readAll();
        // Counts from the last ')': "7 (a) b) S 1" leaves "S 1", so fields[0] is the state and
        // fields[1] the parent.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[1].toInt() != parent)
            continue;
        // A zombie keeps its /proc entry until its parent waits for it, which only this process
        // can do for its own children; WNOHANG keeps the call from blocking.
        if (fields[0] == "Z") {
            if (parent == getpid())
                waitpid(pid, nullptr, WNOHANG); // an adopted process that has ended
            continue;
        }
        children.push_back(pid);
    }
    std::sort(children.begin(), children.end());
    return children;
}

QStringList openDescriptors(pid_t pid)
{
    const QString folder = QString("/proc/%1/fd").arg(pid);
    // Links to sockets and pipes name no existing file; QDir::System lists them too.
    QStringList numbers = QDir(folder).entryList(QDir::Files | QDir::System);
    std::sort(numbers.begin(), numbers.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QStringList result;
    for (const QString &number : numbers)
        result << number + " -> " + linkTarget(folder + '/' + number);
    return result;
}

QString programName(pid_t pid)
{
    QFile comm(QString("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed())
                                          : QString();
}

QString workingFolder(pid_t pid)
{
    return linkTarget(QString("/proc/%1/cwd").arg(pid));
}

bool hasEnvironmentEntry(pid_t pid, const QByteArray &entry)
{
    QFile environ(QString("/proc/%1/environ").arg(pid));
    return environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(entry);
}
