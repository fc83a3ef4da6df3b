#pragma once
// A game client folder for one test, with a store and a message log of its own, and the real
// launcher program started in it as a separate process.
#include "QtPrinters.h"
#include "StoreSandbox.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <sys/types.h>

// Processes events until `done` holds or the time is up; true when it held.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000);
// Processes events for a while, for a test that shows something does not happen in that time.
void processEventsFor(int ms);

class ClientFolder
{
public:
    ClientFolder();

    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    void write(const QString &name, const QByteArray &content) const;
    // The lines of a file of the folder; none when it does not exist.
    QStringList lines(const QString &name) const;

    // The stand-in client as the client's executable; it reports what it read to
    // standin-report.txt.
    void installStandIn() const;
    QStringList standInReport() const;
    // The report, once the stand-in has written all of it; it then runs on until stopped.
    QStringList awaitStandInReport() const;
    // Ends the stand-in client that reported here, and waits until its window has gone.
    void stopStandIn() const;

    // Every message box the launcher showed: "caption<TAB>icon<TAB>prompt".
    QStringList messages() const;

    // Environment of programs started here: the private store and message log, and the test
    // program's own runtime folder (see QtTestMain), where the single-instance lock lives.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir dir_;
    StoreSandbox store_;
};

// The launcher program and its browser engine library, copied into a folder that another user
// may enter, for a test that runs the launcher as that user: the build tree may lie below a home
// folder that only its owner can open. The copy goes with the object.
class LauncherCopy
{
public:
    LauncherCopy(uid_t uid, gid_t gid);
    ~LauncherCopy();
    // The copied program; empty when no folder that the user may enter could be made, and
    // reason() then says why.
    QString program() const { return program_; }
    QString folder() const { return folder_; }
    QString reason() const { return reason_; }

private:
    QString folder_, program_, reason_;
};

// The launcher program running in a client folder; killed when the object goes.
class LauncherProcess
{
public:
    // `childSetup` runs in the child before the program starts (to drop privileges, say). The
    // folder holds a client, a file that is no program when the test has put none there: in a
    // folder without one the launcher would look for a client elsewhere. `program` is the
    // launcher to start: the build's, or a LauncherCopy's.
    explicit LauncherProcess(const ClientFolder &folder, const QStringList &extraEnv = {},
                             std::function<void()> childSetup = {},
                             const QString &program = KRL_LAUNCHER_PATH);
    // The launcher started in another folder, as it is from the desktop's menu; the message log
    // and the stand-in's report stay in `folder`.
    LauncherProcess(const ClientFolder &folder, const QString &workingFolder,
                    const QStringList &extraEnv);
    ~LauncherProcess();

    QProcess &process() { return process_; }
    bool waitForWindow(int timeoutMs = 15000);
    // Waits until the program has ended; its exit code, or -1 when it is still running.
    int waitForExit(int timeoutMs = 15000);
    bool waitForMessages(int count, int timeoutMs = 15000);
    // Closes the message box titled so, as the player would, until the program has ended; its
    // exit code, or -1 when it did not end. A box that has only just appeared may miss the first
    // request.
    int answerBoxAndWait(const std::string &caption, int timeoutMs = 15000);

    static constexpr const char *WindowTitle = "VellKR Client Launcher   ";

private:
    void start(const QString &workingFolder, const QStringList &extraEnv,
               std::function<void()> childSetup, const QString &program);

    const ClientFolder &folder_;
    QProcess process_;
};
