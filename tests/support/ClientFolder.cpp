#include "ClientFolder.h"

#include "X11Windows.h"
#include "app/GameClient.h"
#include "platform/windowlookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <stdexcept>

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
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
    QFile::remove(file(app::ClientExecutable));
    if (!QFile::copy(KRL_STANDIN_PATH, file(app::ClientExecutable)))
        throw std::runtime_error("cannot copy the stand-in client");
}

QStringList ClientFolder::lines(const QString &name) const
{
    QFile in(file(name));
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
    waitFor([this] { return standInReport().size() >= 16; });
    return standInReport();
}

void ClientFolder::stopStandIn() const
{
    const QStringList report = standInReport();
    if (report.isEmpty() || !report.front().startsWith("pid="))
        return;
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

LauncherProcess::LauncherProcess(const ClientFolder &folder, const QStringList &extraEnv,
                                 std::function<void()> childSetup)
    : folder_(folder)
{
    if (!QFileInfo::exists(folder.file(app::ClientExecutable)))
        folder.write(app::ClientExecutable, "no program\n");
    start(folder.path(), extraEnv, std::move(childSetup));
}

LauncherProcess::LauncherProcess(const ClientFolder &folder, const QString &workingFolder,
                                 const QStringList &extraEnv)
    : folder_(folder)
{
    start(workingFolder, extraEnv, {});
}

void LauncherProcess::start(const QString &workingFolder, const QStringList &extraEnv,
                            std::function<void()> childSetup)
{
    if (childSetup)
        process_.setChildProcessModifier(childSetup);
    QProcessEnvironment env = folder_.environment();
    for (const QString &entry : extraEnv)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(workingFolder);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(KRL_LAUNCHER_PATH, {});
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
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -2;
}

bool LauncherProcess::waitForMessages(int count, int timeoutMs)
{
    return waitFor([&] { return folder_.messages().size() >= count; }, timeoutMs);
}

int LauncherProcess::answerBoxAndWait(const std::string &caption, int timeoutMs)
{
    waitFor(
        [&] {
            closeWindowTitled(caption);
            return waitForExit(300) >= 0;
        },
        timeoutMs);
    return waitForExit(0);
}
