#pragma once
// Runs the store tool as a program, as a player would, over the test's private store.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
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

// Wine in a prefix of the test's own, without a display: Wine's first-run window must not come
// up over the window tests' clicks. available() is false where there is no Wine.
class WineRunner
{
public:
    explicit WineRunner(const QString &prefix)
        : wine_(QStandardPaths::findExecutable("wine")),
          env_(QProcessEnvironment::systemEnvironment())
    {
        env_.insert("WINEPREFIX", prefix);
        env_.insert("WINEDEBUG", "-all");
        env_.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
        env_.remove("DISPLAY");
    }
    ~WineRunner()
    {
        if (available())
            run("wineserver", {"-k"});
    }
    bool available() const { return !wine_.isEmpty(); }
    // Wine's locale (LC_ALL) from here on; the wineserver is stopped so that it starts anew.
    void setLocale(const QString &locale)
    {
        if (available())
            run("wineserver", {"-k"});
        env_.insert("LC_ALL", locale);
    }
    // Runs `wine args...`; the exit code, with standard output in *out when asked.
    int wine(const QStringList &args, QString *out = nullptr) const
    {
        return run(wine_, args, out);
    }

private:
    int run(const QString &program, const QStringList &args, QString *out = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(env_);
        process.start(program, args);
        process.waitForFinished(180000);
        if (out)
            *out = QString::fromLocal8Bit(process.readAllStandardOutput());
        return process.exitCode();
    }

    QString wine_;
    QProcessEnvironment env_;
};
