#pragma once
// Runs the store tool as a program, as a player would, over the test's private store.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun {
    int exitCode;
    QString out, err;
};

inline ToolRun runKrreg(const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(KRL_KRREG_PATH, args);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
