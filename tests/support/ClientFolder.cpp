/*
 * Gives a test a temporary client folder and runs the launcher in it as a separate process. The
 * launcher gets the paths of a message log and a report file through its environment, and the
 * tests follow it by reading those files again and again, by looking for window titles and by
 * watching the process. Nearly all waiting goes through waitFor, which keeps Qt's events running.
 * A ClientFolder must outlive the LauncherProcess made from it, which keeps a reference. For a
 * launcher run as another user, a LauncherCopy is made first and its program passed on.
 */
#include "ClientFolder.h"

#include "X11Windows.h"
#include "app/core/GameClient.h"
#include "platform/windowlookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // The condition is looked at before the clock, so even a timeout of 0 checks it at least once.
    // Events must run between the looks, since QProcess learns through them that its child has
    // ended.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

void processEventsFor(int ms)
{
    waitFor([] { return false; }, ms);
}

ClientFolder::ClientFolder()
{
    // QTemporaryDir does not throw when it fails; it only reports it here.
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
}

void ClientFolder::write(const QString &name, const QByteArray &content) const
{
    QFile out(file(name));
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + name.toStdString());
    out.write(content);
}

void ClientFolder::installStandIn() const
{
    // QFile::copy refuses to replace a file, so a placeholder or an earlier copy has to go first.
    // The copy keeps the permissions, and so stays executable.
    QFile::remove(file(app::ClientExecutable));
    if (!QFile::copy(KRL_STANDIN_PATH, file(app::ClientExecutable)))
        throw std::runtime_error("cannot copy the stand-in client");
}

QStringList ClientFolder::lines(const QString &name) const
{
    QFile in(file(name));
    // A missing file reads as no lines, so a caller may start polling before the other program has
    // written anything.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts);
}

QStringList ClientFolder::standInReport() const
{
    return lines("standin-report.txt");
}

QStringList ClientFolder::awaitStandInReport() const
{
    // A full report has at least 16 lines. When the time runs out, whatever is there is returned,
    // and the caller has to check it.
    waitFor([this] { return standInReport().size() >= 16; });
    return standInReport();
}

void ClientFolder::stopStandIn() const
{
    const QStringList report = standInReport();
    if (report.isEmpty() || !report.front().startsWith("pid="))
        return;
    // "pid=1234" gives 1234. The wait that follows keeps a later search by title from finding the
    // old window.
    kill(report.front().mid(4).toInt(), SIGKILL);
    waitFor([] { return platform::findTopLevelWindow(app::ClientWindowTitle) == 0; }, 5000);
}

QStringList ClientFolder::messages() const
{
    return lines("messages.log");
}

QProcessEnvironment ClientFolder::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KRL_MESSAGE_LOG", file("messages.log"));
    env.insert("KRL_STANDIN_REPORT", file("standin-report.txt"));
    return env; // KRL_STORE_DIR is already this test's private store
}

namespace
{

// Whether `user` may run `program`, asked of a child that has become that user.
bool userMayRun(const QString &program, uid_t uid, gid_t gid)
{
    // Converted before the fork, so that the child makes nothing but system calls.
    const QByteArray path = program.toLocal8Bit();
    pid_t pid = fork();
    if (pid == 0) {
        // The group changes first: once the user is no longer root, setgid would be refused.
        if (setgid(gid) != 0 || setuid(uid) != 0)
            _exit(2);
        // access judges by the real user, which setuid has changed too, and fails if any folder on
        // the way is closed to that user. _exit leaves the parent's exit handlers and buffers
        // alone.
        _exit(access(path.constData(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

LauncherCopy::LauncherCopy(uid_t uid, gid_t gid)
{
    const QFileInfo launcher(KRL_LAUNCHER_PATH);
    const QString engine = QStringLiteral(KRL_WEBVIEW_BUILD_DIR) + "/libkestrin-webview.so";
    QStringList tried;
    // The usual temporary folder may itself be closed to other users, hence the two shared ones.
    // Where it already is /tmp, `tried` prevents a second attempt.
    for (const QString &parent :
         {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        QByteArray pattern = (parent + "/krl-launcher-XXXXXX").toLocal8Bit();
        if (tried.contains(parent) || !mkdtemp(pattern.data())) {
            tried << parent;
            continue;
        }
        tried << parent;
        folder_ = QString::fromLocal8Bit(pattern);
        const QString program = folder_ + "/" + launcher.fileName();
        // mkdtemp makes the folder for its owner alone (0700), and the other user could not enter
        // it.
        chmod(pattern.constData(), 0755);
        if (QFile::copy(launcher.filePath(), program) &&
            QFile::copy(engine, folder_ + "/libkestrin-webview.so") &&
            userMayRun(program, uid, gid)) {
            program_ = program;
            return;
        }
        // Cleared as well as removed, so that after a last failure folder() is empty and the
        // destructor has nothing to do.
        QDir(folder_).removeRecursively();
        folder_.clear();
    }
    reason_ =
        "no folder that the other user may enter could be made (tried " + tried.join(", ") + ")";
}

LauncherCopy::~LauncherCopy()
{
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
}

LauncherProcess::LauncherProcess(const ClientFolder &folder, const QStringList &extraEnv,
                                 std::function<void()> childSetup, const QString &program)
    : folder_(folder)
{
    if (!QFileInfo::exists(folder.file(app::ClientExecutable)))
        folder.write(app::ClientExecutable, "no program\n");
    start(folder.path(), extraEnv, std::move(childSetup), program);
}

LauncherProcess::LauncherProcess(const ClientFolder &folder, const QString &workingFolder,
                                 const QStringList &extraEnv)
    : folder_(folder)
{
    start(workingFolder, extraEnv, {}, KRL_LAUNCHER_PATH);
}

void LauncherProcess::start(const QString &workingFolder, const QStringList &extraEnv,
                            std::function<void()> childSetup, const QString &program)
{
    if (childSetup)
        process_.setChildProcessModifier(childSetup);
    QProcessEnvironment env = folder_.environment();
    // Split at the first equals sign only: "A=b=c" sets A to "b=c". These entries come last and so
    // replace those of the folder's environment.
    for (const QString &entry : extraEnv)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(workingFolder);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(program, {});
    if (!process_.waitForStarted())
        throw std::runtime_error("the launcher did not start");
}

LauncherProcess::~LauncherProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

bool LauncherProcess::waitForWindow(int timeoutMs)
{
    return waitFor([] { return platform::findTopLevelWindow(WindowTitle) != 0; }, timeoutMs);
}

int LauncherProcess::waitForExit(int timeoutMs)
{
    if (!waitFor([this] { return process_.state() == QProcess::NotRunning; }, timeoutMs))
        return -1;
    // -2 stands for a program that crashed or was killed by a signal, which has no exit code of
    // its own.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -2;
}

bool LauncherProcess::waitForMessages(int count, int timeoutMs)
{
    // The count is of all lines in the folder's log, not of those added since the call.
    return waitFor([&] { return folder_.messages().size() >= count; }, timeoutMs);
}

int LauncherProcess::answerBoxAndWait(const std::string &caption, int timeoutMs)
{
    waitFor(
        [&] {
            // Asked again in each round, with the 300 ms wait for the exit as the pause between
            // requests.
            closeWindowTitled(caption);
            return waitForExit(300) >= 0;
        },
        timeoutMs);
    return waitForExit(0);
}
