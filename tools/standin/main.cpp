// A stand-in for the game client, for demos and tests: started as VKR.exe in a client folder, it
// opens a top-level window titled as the client's, reads the client's settings key through the
// same store as the launcher, and shows what it read. It also prints it, one "Name=Text" line
// each, to standard output and, when KRL_STANDIN_REPORT names a file, to that file.
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <string>

namespace
{

QString describe(const store::ReadResult &result)
{
    if (!result.hasValue())
        return "(no key)";
    if (result == std::string(Reg::kReadBufferLength, ' '))
        return "(not set)";
    return QString::fromLocal8Bit(result.text().c_str());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const char *names[] = {"Server1",     "Server2",      "Server3",    "ColorBPP",   "Music",
                           "WindowMode",  "Graphic",      "Network",    "ScreenSize", "Version",
                           "CameraSight", "CameraInvert", "MotionBlur", "MicOption"};
    QString report = QString("pid=%1\ncwd=%2\n")
                         .arg(QCoreApplication::applicationPid())
                         .arg(QDir::currentPath());
    for (const char *name : names) {
        report += QString("%1=%2\n").arg(name, describe(settings::GameKey().read(name)));
    }
    std::fputs(report.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    if (QString file = qEnvironmentVariable("KRL_STANDIN_REPORT"); !file.isEmpty()) {
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(report.toLocal8Bit());
    }

    QWidget window;
    window.setWindowTitle("XKestrin Realm");
    auto *layout = new QVBoxLayout(&window);
    auto *heading = new QLabel("<b>Kestrin Realm (stand-in client)</b><br>Settings read at start:");
    layout->addWidget(heading);
    auto *values = new QLabel(report.toHtmlEscaped().replace('\n', "<br>"));
    values->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(values);
    window.resize(420, 360);
    window.show();
    return application.exec();
}
